// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/postgres/PostgresEngine.h"

#include "core/db/AnswerDeadline.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/ServerPassword.h"
#include "core/db/TransactionFailure.h"
#include "core/db/VariantKind.h"
#include "core/db/postgres/PostgresBackup.h"
#include "core/db/postgres/PostgresDialect.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <libpq-fe.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include <poll.h>

namespace {

// Types of the server's own catalog, whose numbers never change.
constexpr Oid kBoolOid = 16;
constexpr Oid kByteaOid = 17;
constexpr Oid kInt8Oid = 20;
constexpr Oid kInt2Oid = 21;
constexpr Oid kInt4Oid = 23;
constexpr Oid kTextOid = 25;
constexpr Oid kOidOid = 26;
constexpr Oid kFloat4Oid = 700;
constexpr Oid kFloat8Oid = 701;
constexpr Oid kDateOid = 1082;
constexpr Oid kTimestampOid = 1114;
constexpr Oid kTimestampTzOid = 1184;
constexpr Oid kNumericOid = 1700;

// The oldest server with everything the schema uses (trusted citext, MATERIALIZED).
constexpr int kOldestServer = 130000;
constexpr int kStatementCacheSize = 64;
constexpr const char* kSchemaTable = "veltrane_schema";
// The school's group role (upgrade step 8): the server's own, no table of the program's schema.
constexpr const char* kRightsTable = "veltrane_rights";

// How every transaction of the program behaves, given in the transaction itself (SET LOCAL, in
// the round trip of its BEGIN): a connection pooler hands a client a different server connection
// for each transaction and drops what a session set, and pgbouncer refuses the startup parameter
// "options" altogether. A writer waits for a row lock at most as long as the file engine waits
// for its lock, and then the whole transaction is tried again; the program never leaves a
// transaction idle, so one that idles for a minute belongs to a client that hangs, and the server
// ends it rather than keep its locks.
const char* const kTransactionSettings
    = "; SET LOCAL lock_timeout = '5s'; SET LOCAL idle_in_transaction_session_timeout = '60s'";

// In the message of an action the server did not answer in time.
const char* const kNoAnswerMark = "秒没有回答";

bool isConnectionClass(const QByteArray& state)
{
    // 08: connection exception; 57P01-57P03: the server is shutting down or restarting.
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

DbError::Kind kindOf(const QByteArray& state)
{
    if (state == "40001" || state == "40P01" || state == "55P03")
        return DbError::Kind::Busy; // serialization failure, deadlock, lock not available
    if (state.startsWith("23"))
        return DbError::Kind::Constraint;
    if (state == "25006" || state == "42501")
        return DbError::Kind::ReadOnly; // read-only transaction, insufficient privilege
    if (state == "53100")
        return DbError::Kind::Full;
    if (state == "3D000" || state.startsWith("28"))
        return DbError::Kind::CannotOpen; // no such database, authentication
    if (isConnectionClass(state))
        return DbError::Kind::NotConnected;
    return DbError::Kind::Other;
}

int codeOf(const QByteArray& state)
{
    // The five characters of a SQLSTATE in base 36, as the server itself packs them.
    int code = 0;
    for (char c : state)
        code = code * 36 + (c >= 'A' ? c - 'A' + 10 : c - '0');
    return code;
}

QString trimmedMessage(const char* text)
{
    return QString::fromUtf8(text ? text : "").trimmed();
}

// libpq's own message, one line: without the severity the server puts in front ("FATAL:  ")
// and the line breaks and tabs of its hints.
QString connectionMessage(PGconn* conn)
{
    static const QRegularExpression severity(QStringLiteral("^(FATAL|ERROR|PANIC):\\s+"));
    QStringList lines;
    for (QString line : QString::fromUtf8(PQerrorMessage(conn)).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        line = line.trimmed().remove(severity);
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    return lines.join(QLatin1Char(' '));
}

bool parseInt(const char* p, int len, qint64* out)
{
    if (len == 0 || len > 20)
        return false;
    bool negative = false;
    int i = 0;
    if (p[0] == '-') {
        negative = true;
        i = 1;
    }
    if (i == len)
        return false;
    quint64 v = 0;
    for (; i < len; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        const quint64 digit = quint64(p[i] - '0');
        if (v > (quint64(INT64_MAX) + (negative ? 1 : 0) - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *out = negative ? qint64(0 - v) : qint64(v);
    return true;
}

double parseReal(const char* p)
{
    if (std::strcmp(p, "Infinity") == 0)
        return std::numeric_limits<double>::infinity();
    if (std::strcmp(p, "-Infinity") == 0)
        return -std::numeric_limits<double>::infinity();
    if (std::strcmp(p, "NaN") == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return std::strtod(p, nullptr);
}

// "2024-03-04 08:30:00[.123456][+08[:00]]" as the server writes it under DateStyle ISO; a time
// with an offset becomes local time.
QDateTime parseTimestamp(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2}) (\\d{2}:\\d{2}:\\d{2})(?:\\.(\\d{1,6}))?(?:([+-]\\d{2})(?::?(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date = QDate::fromString(m.captured(1), Qt::ISODate);
    QTime time = QTime::fromString(m.captured(2), QStringLiteral("HH:mm:ss"));
    if (!m.captured(3).isEmpty())
        time = time.addMSecs((m.captured(3) + QStringLiteral("00")).left(3).toInt());
    if (m.captured(4).isEmpty())
        return QDateTime(date, time);
    const int hours = m.captured(4).toInt();
    const int minutes = m.captured(5).toInt();
    const int offset = hours * 3600 + (hours < 0 ? -minutes : minutes) * 60;
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

QString typeName(Oid type, Oid citext)
{
    switch (type) {
    case kBoolOid:
        return QStringLiteral("boolean");
    case kByteaOid:
        return QStringLiteral("bytea");
    case kInt2Oid:
        return QStringLiteral("smallint");
    case kInt4Oid:
        return QStringLiteral("integer");
    case kInt8Oid:
        return QStringLiteral("bigint");
    case kTextOid:
        return QStringLiteral("text");
    case kFloat4Oid:
        return QStringLiteral("real");
    case kFloat8Oid:
        return QStringLiteral("double precision");
    case kNumericOid:
        return QStringLiteral("numeric");
    case kDateOid:
        return QStringLiteral("date");
    case kTimestampOid:
        return QStringLiteral("timestamp");
    case kTimestampTzOid:
        return QStringLiteral("timestamptz");
    default:
        return type == citext && citext != 0 ? QStringLiteral("citext") : QString();
    }
}

// A result of libpq, cleared when it goes out of scope.
struct Result
{
    explicit Result(PGresult* r = nullptr)
        : res(r)
    {
    }
    ~Result() { PQclear(res); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result(Result&& o) noexcept
        : res(std::exchange(o.res, nullptr))
    {
    }
    Result& operator=(Result&& o) noexcept
    {
        std::swap(res, o.res);
        return *this;
    }
    PGresult* res;
};

class PostgresEngine final : public Engine
{
public:
    ~PostgresEngine() override { close(); }

    void open(const QString& location, OpenMode mode = OpenMode::Normal) override
    {
        connectTo(location);
        m_mode = mode;
        try {
            requireCaseFolding();
            loadCatalog();
        } catch (...) {
            close();
            throw;
        }
    }

    void createNew(const QString& location) override
    {
        if (location == QLatin1String(":memory:"))
            throw DbError(DbError::Kind::CannotOpen, QStringLiteral("数据库服务器上没有只在内存里的数据库"));
        open(location);
        QStringList tables;
        for (const Relation& r : std::as_const(m_relations)) {
            if (r.kind == 'r' || r.kind == 'v' || r.kind == 'p')
                tables << r.name;
        }
        if (!tables.isEmpty()) {
            close();
            tables.sort();
            throw DbError(DbError::Kind::CannotOpen,
                          QStringLiteral("数据库 %1 里已经有表(%2), 不会覆盖; 请用一个空的数据库")
                              .arg(location, tables.join(QStringLiteral(", "))));
        }
    }

    void close() override
    {
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        if (m_cancel)
            PQfreeCancel(m_cancel);
        m_cancel = nullptr;
        if (m_conn)
            PQfinish(m_conn);
        m_conn = nullptr;
        m_statements.clear();
        m_statementOrder.clear();
        m_seenOnce.clear();
        m_unused.clear();
        m_deallocateAll = false;
        m_pooled = false;
        m_relations.clear();
        m_relationsByName.clear();
        m_spellings.clear();
        m_lastInsertTable = InvalidOid;
        m_txFailure.clear();
        m_inReadTransaction = false;
    }

    Dialect dialect() const override { return Dialect::Postgres; }

    bool isOpen() const override { return m_conn != nullptr; }
    QString path() const override { return m_location; }

    void interrupt() override
    {
        m_stop.store(true);
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        if (m_cancel) {
            char buffer[256];
            PQcancel(m_cancel, buffer, sizeof buffer);
        }
    }

    std::unique_ptr<ResultTable> query(const QString& sql, const QVariantList& params) override
    {
        return failsTransaction([&] {
            if (m_mode == OpenMode::BackgroundRead && (!inTransaction() || m_inReadTransaction)) {
                requireRunnable();
                const QString command = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
                if (command == QLatin1String("SELECT") || command == QLatin1String("WITH")) {
                    if (auto rows = readInChunks(sql, params))
                        return rows;
                }
            }
            const Statement s = statement(sql, params);
            const Result r = run(s, params, sql);
            return readResult(r.res, &s.translation.labels);
        });
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        return failsTransaction([&] {
            const Statement s = statement(sql, params);
            const Result r = run(s, params, sql);
            const qint64 changed = QByteArray(PQcmdTuples(r.res)).toLongLong();
            afterWrite(s.translation);
            return changed;
        });
    }

    void executeScript(const QString& sql) override
    {
        failsTransaction([&] { runScript(sql); });
    }

    qint64 lastInsertKey() override
    {
        requireOpen();
        const auto it = m_relations.constFind(m_lastInsertTable);
        if (it == m_relations.cend() || it->sequence.isEmpty())
            return 0;
        const auto r = internalQuery("SELECT currval($1::regclass)", { it->sequence.toUtf8() });
        return r->intAt(0, 0);
    }

    void beginWrite(WriteKind kind) override
    {
        // Rules: every check of a rule and the write that relies on it see one state of the
        // database; a transaction that another one would have changed under it fails with 40001
        // at its statement or its commit, and the connection tries the whole transaction again.
        // Marks: serialisable writers of one exam's marks would fail each other (each reads the
        // marks the other writes); they take the marks' table for writing side by side (ROW
        // EXCLUSIVE, which no writer of marks refuses), and a rule that reads marks takes it
        // against all writers (SHARE ROW EXCLUSIVE), in the round trip of BEGIN, before its
        // first statement fixes what it sees: it sees every mark written before it, and none is
        // written until it ends.
        QByteArray sql
            = kind == WriteKind::Marks ? "BEGIN ISOLATION LEVEL READ COMMITTED" : "BEGIN ISOLATION LEVEL SERIALIZABLE";
        sql += kTransactionSettings;
        if (kind != WriteKind::Rules && relationNamed(QStringLiteral("tblExam")))
            sql += QStringLiteral("; LOCK TABLE %1 IN %2 MODE")
                       .arg(quoteIdentifier(QStringLiteral("tblExam")),
                            kind == WriteKind::Marks ? QStringLiteral("ROW EXCLUSIVE")
                                                     : QStringLiteral("SHARE ROW EXCLUSIVE"))
                       .toUtf8();
        simple(sql.constData());
        m_txFailure.clear();
        m_inReadTransaction = false;
    }

    QString rowLockClause() const override { return QStringLiteral(" FOR UPDATE"); }

    void beginRead() override
    {
        begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        m_txFailure.clear();
        m_inReadTransaction = true;
    }

    void commit() override
    {
        requireOpen();
        if (m_txFailure.failed() || PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
            // A statement of the transaction failed, and the server refuses the rest of it (as
            // both engines do): saying it was committed would be a lie, so the failure is
            // reported again and nothing is saved.
            std::optional<DbError> failure = m_txFailure.take();
            rollback();
            if (failure)
                throw *failure;
            throw DbError(DbError::Kind::Other, QStringLiteral("事务中的一条语句失败了, 整个事务没有保存"));
        }
        const bool wrote = !m_inReadTransaction;
        m_txFailure.clear();
        m_inReadTransaction = false;
        try {
            simple("COMMIT");
        } catch (const DbError& e) {
            // A commit that had no answer may have reached the server or not: all of the
            // transaction is saved or none of it, and only a look afterwards tells which.
            if (e.kind() != DbError::Kind::NotConnected || !wrote
                || !e.message().contains(QString::fromUtf8(kNoAnswerMark)))
                throw;
            throw DbError(DbError::Kind::NotConnected,
                          e.message()
                              + QStringLiteral("\n这次保存没有得到服务器的确认：它要么整个保存了，要么整个没有保存。"
                                               "连接恢复后请查看一下，需要时再做一次。"),
                          e.engineCode(), e.statement());
        }
    }

    void rollback() override
    {
        m_txFailure.clear();
        m_inReadTransaction = false;
        if (!m_conn || PQtransactionStatus(m_conn) == PQTRANS_IDLE)
            return;
        try {
            Result r(exec(m_conn, [this] { return PQsendQuery(m_conn, "ROLLBACK"); }));
        } catch (const DbError&) {
            return; // no answer: the connection is closed, and the server ends the transaction
        }
        noteLostConnection();
    }

    bool inTransaction() const override
    {
        if (!m_conn)
            return false;
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }

    void serializeWrites(const QString& table) override
    {
        // A table lock and not an advisory one: LOCK takes no snapshot, so the transaction's
        // snapshot is taken after the wait and includes what the other writer committed. (An
        // advisory lock is taken by a query, which fixes the snapshot before it waits; the
        // transaction would then read the old rows and fail at its first write.) SHARE ROW
        // EXCLUSIVE conflicts with itself and with writers, not with readers.
        // Another computer's rebuild of the table (analyses of fifty computers after an import
        // queue here) is waited for longer than a writer's lock: it ends by itself, and an analysis
        // must not fail for it; never as long as an answer may take.
        requireRunnable();
        const int waitMs = qBound(1000, AnswerDeadline::seconds() * 1000 - 5000, 20000);
        simple(QStringLiteral("SET LOCAL lock_timeout = %1; LOCK TABLE %2 IN SHARE ROW EXCLUSIVE MODE")
                   .arg(waitMs)
                   .arg(quoteIdentifier(table))
                   .toUtf8()
                   .constData());
    }

    void beginExclusive(int waitMs) override
    {
        // Every table of the program, for this transaction alone: nobody else writes until it
        // ends. A session that is writing makes the lock wait, at most waitMs, and then fail as
        // busy (55P03). Others may still read the database as it was, pg_dump among them: the
        // backup an upgrade makes first runs in a session of its own and needs to read, and a
        // step that alters a table takes that table from readers for itself when it gets there.
        QStringList tables;
        for (const ObjectInfo& o : schemaObjects()) {
            if (!o.isView)
                tables << quoteIdentifier(o.name);
        }
        tables << QString::fromLatin1(kSchemaTable);
        beginWrite(WriteKind::Rules);
        try {
            internalQuery(QStringLiteral("SET LOCAL lock_timeout = %1").arg(qMax(waitMs, 1)).toUtf8());
            internalQuery(
                QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(tables.join(QStringLiteral(", "))).toUtf8());
        } catch (...) {
            rollback();
            throw;
        }
    }

    QString versionText() override
    {
        if (!m_conn)
            return {};
        // 150006 is 15.6; before version 10, 90624 was 9.6.24.
        const int v = PQserverVersion(m_conn);
        if (v <= 0)
            return {};
        return v >= 100000 ? QStringLiteral("PostgreSQL %1.%2").arg(v / 10000).arg(v % 10000)
                           : QStringLiteral("PostgreSQL %1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
    }

    int schemaVersion() override
    {
        requireOpen();
        if (!relationNamed(QString::fromLatin1(kSchemaTable)))
            return 0;
        const auto r = internalQuery(
            QStringLiteral("SELECT max(version) FROM %1").arg(QString::fromLatin1(kSchemaTable)).toUtf8());
        return r->rowCount() == 0 ? 0 : int(r->intAt(0, 0));
    }

    void setSchemaVersion(int version) override
    {
        internalQuery(QStringLiteral("UPDATE %1 SET version = $1").arg(QString::fromLatin1(kSchemaTable)).toUtf8(),
                      { QByteArray::number(version) });
    }

    void checkWritable() override
    {
        requireOpen();
        const auto r = internalQuery("SELECT current_setting('transaction_read_only'), pg_is_in_recovery()::text");
        if (r->textAt(0, 0) == QLatin1String("on") || r->textAt(0, 1) == QLatin1String("true"))
            throw DbError(DbError::Kind::ReadOnly, QStringLiteral("数据库服务器 %1 只允许读取。").arg(m_location));
    }

    QString quoteIdentifier(const QString& name) const override { return PostgresDialect::quote(name, m_spellings); }

    qint64 keyCounter(const QString& table) override
    {
        const Relation* r = relationNamed(table);
        if (!r || r->sequence.isEmpty())
            return 0;
        const auto v = internalQuery(
            QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM %1").arg(r->sequence).toUtf8());
        return v->intAt(0, 0);
    }

    void raiseKeyCounter(const QString& table, qint64 key) override
    {
        const Relation* r = relationNamed(table);
        if (!r || r->sequence.isEmpty() || keyCounter(table) >= key)
            return;
        internalQuery("SELECT setval($1::regclass, $2::bigint)", { r->sequence.toUtf8(), QByteArray::number(key) });
    }

    QList<IndexInfo> indexesOf(const QString& table) override
    {
        const Relation* r = relationNamed(table);
        if (!r)
            return {};
        // Indexes that stand for a constraint (the key) go only with it.
        const auto rows
            = internalQuery("SELECT i.relname::text, pg_get_indexdef(x.indexrelid) FROM pg_index AS x "
                            "JOIN pg_class AS i ON i.oid = x.indexrelid "
                            "WHERE x.indrelid = $1::oid AND NOT EXISTS "
                            "(SELECT 1 FROM pg_constraint AS c WHERE c.conindid = x.indexrelid) "
                            "ORDER BY x.indexrelid",
                            { QByteArray::number(m_relationsByName.value(PostgresDialect::foldName(r->name))) });
        QList<IndexInfo> out;
        for (int row = 0; row < rows->rowCount(); ++row)
            out << IndexInfo { rows->textAt(row, 0), rows->textAt(row, 1) };
        return out;
    }

    QString primaryKeyOf(const QString& table) override
    {
        const Relation* r = relationNamed(table);
        return r ? r->key : QString();
    }

    QList<ObjectInfo> schemaObjects() override
    {
        requireOpen();
        loadCatalog();
        QList<Oid> oids = m_relations.keys();
        std::sort(oids.begin(), oids.end());
        QList<ObjectInfo> out;
        for (Oid oid : oids) {
            const Relation& r = m_relations[oid];
            // The server's own tables (its schema's version, its rights, its notes of the exams a
            // transaction changed) are none of the program's.
            if ((r.kind != 'r' && r.kind != 'p' && r.kind != 'v') || r.name.startsWith(QLatin1String("veltrane_")))
                continue;
            ObjectInfo o;
            o.name = r.name;
            o.isView = r.kind == 'v';
            o.columns = r.columnsInOrder();
            out << o;
        }
        return out;
    }

    QString integrityCheck() override
    {
        requireOpen();
        QStringList problems;
        try {
            requireCaseFolding();
        } catch (const DbError& e) {
            problems << e.message();
        }
        // Reading every row of every table makes the server read every page of it, which it
        // checks as it reads.
        for (const ObjectInfo& o : schemaObjects()) {
            if (o.isView)
                continue;
            try {
                internalQuery(QStringLiteral("SELECT count(*) FROM %1").arg(quoteIdentifier(o.name)).toUtf8());
            } catch (const DbError& e) {
                problems << QStringLiteral("%1: %2").arg(o.name, e.message());
            }
        }
        return problems.join(QLatin1Char('\n'));
    }

    void backupTo(const QString& target) override
    {
        requireOpen();
        PostgresBackup::write(m_location, PQserverVersion(m_conn), target, m_password,
                              [this] { return m_stop.load(); });
    }

    void restoreDump(const QString& dump) override
    {
        requireOpen();
        // Into a database made for it: one that holds anything is somebody's.
        const qint64 objects
            = internalQuery("SELECT count(*) FROM pg_class WHERE relnamespace = current_schema()::regnamespace")
                  ->intAt(0, 0);
        if (objects > 0)
            throw DbError(DbError::Kind::Other,
                          QStringLiteral("数据库 %1 不是空的，不会恢复到它里面：请新建一个空的数据库来恢复（见 "
                                         "docs/server.md）。")
                              .arg(path()));
        const int version = PQserverVersion(m_conn);
        const QString location = m_location;
        const QString password = m_password;
        close();
        PostgresBackup::restore(location, version, dump, password);
    }

    // The rights the server holds (data/postgres/upgrade/0008-server-rights.sql).
    bool recordsMarkChanges() const override { return m_holdsRights; }
    bool keepsLogins() const override { return m_holdsRights; }

    QStringList rightsProblems() override
    {
        if (!givesRights())
            return {};
        QStringList out;
        for (const bool more : { true, false }) {
            const QByteArray sql = more ? "SELECT * FROM veltrane_actual_rights() EXCEPT SELECT * FROM "
                                          "veltrane_intended_rights()"
                                        : "SELECT * FROM veltrane_intended_rights() EXCEPT SELECT * FROM "
                                          "veltrane_actual_rights()";
            const auto r = internalQuery("SELECT grantee, kind, object, part, string_agg(privilege, ', ' ORDER BY "
                                         "privilege) FROM ("
                                         + sql + ") AS d GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4");
            for (int i = 0; i < r->rowCount(); ++i) {
                const QString kind = r->textAt(i, 1);
                const QString object = kind == QLatin1String("column")
                    ? QStringLiteral("列 %1.%2").arg(r->textAt(i, 2), r->textAt(i, 3))
                    : (kind == QLatin1String("function")       ? QStringLiteral("函数 ")
                           : kind == QLatin1String("sequence") ? QStringLiteral("计数器 ")
                           : kind == QLatin1String("database") ? QStringLiteral("数据库 ")
                                                               : QStringLiteral("表 "))
                        + r->textAt(i, 2);
                out << QStringLiteral("角色 %1 对%2：%3权限 %4")
                           .arg(r->textAt(i, 0), object, more ? QStringLiteral("多出") : QStringLiteral("缺少"),
                                r->textAt(i, 4));
            }
        }
        return out;
    }

    void giveIntendedRights() override
    {
        if (givesRights())
            internalQuery("SELECT veltrane_give_rights()");
    }

    void passChangeContext(const QString& user, const QString& computer, const QString& source) override
    {
        if (!m_holdsRights)
            return;
        const QDateTime now = QDateTime::currentDateTime();
        query(QStringLiteral("SELECT set_config('veltrane.user', ?, true), set_config('veltrane.computer', ?, true), "
                             "set_config('veltrane.source', ?, true), set_config('veltrane.utc_offset', ?, true)"),
              { user, computer, source, QString::number(now.offsetFromUtc()) });
    }

    void fillsWholeSchool() override
    {
        if (m_holdsRights)
            query(QStringLiteral("SELECT set_config('veltrane.copy', 'on', true)"), {});
    }

    Caller caller() override
    {
        if (!m_holdsRights)
            return {};
        actFor();
        const auto r = query(QStringLiteral("SELECT kind, user_key, user_name, user_level FROM veltrane_caller()"), {});
        Caller c;
        const QString kind = r->textAt(0, 0);
        c.kind = kind == QLatin1String("person") ? Caller::Kind::Person
            : kind == QLatin1String("shared")    ? Caller::Kind::Shared
            : kind == QLatin1String("owner")     ? Caller::Kind::Owner
                                                 : Caller::Kind::None;
        c.userKey = r->isNull(0, 1) ? 0 : r->intAt(0, 1);
        c.userName = r->textAt(0, 2);
        c.level = r->isNull(0, 3) ? 0 : int(r->intAt(0, 3));
        return c;
    }

    qint64 addLogin(const QString& name, int level, const QString& password, const QString& programHash) override
    {
        requireRights();
        actFor();
        return query(QStringLiteral("SELECT veltrane_user_add(?, ?, ?, ?)"),
                     { name, level, verifier(name, password), orNull(programHash) })
            ->intAt(0, 0);
    }

    bool changeLoginPassword(qint64 userKey, const QString& password, const QString& programHash) override
    {
        requireRights();
        actFor();
        return query(QStringLiteral("SELECT veltrane_user_password(?, ?, ?)"),
                     { userKey, verifier(QString(), password), orNull(programHash) })
            ->intAt(0, 0);
    }

    bool removeLogin(qint64 userKey) override
    {
        requireRights();
        actFor();
        return query(QStringLiteral("SELECT veltrane_user_remove(?)"), { userKey })->intAt(0, 0);
    }

    void replaceProgramHash(qint64 userKey, const QString& checked, const QString& fresh) override
    {
        if (m_holdsRights)
            query(QStringLiteral("SELECT veltrane_user_rehash(?, ?, ?)"), { userKey, checked, fresh });
    }

    QString personLocation(const QString& location, const QString& userName) const override
    {
        // The person's login is named after the database libpq finds for the location (its service
        // file included) and the user name with A-Z in lower case, as veltrane_login_role makes it.
        const QString database = databaseOf(location);
        if (database.isEmpty() || userName.isEmpty())
            return {};
        QString role = database + QLatin1Char('.') + userName;
        for (QChar& c : role) {
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        }
        if (location.startsWith(QLatin1String("postgres")))
            return location + (location.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
                + QStringLiteral("user=") + QString::fromLatin1(QUrl::toPercentEncoding(role));
        QString quoted = role;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
        return location + QStringLiteral(" user='") + quoted + QLatin1Char('\'');
    }

private:
    struct Relation
    {
        QString name;
        char kind = 'r';
        QHash<int, QString> columns; // by attribute number
        // Columns of plain numeric type, the file's NUMERIC (年龄): a whole number in them is read
        // as a whole number. Every other number of type numeric (the file's REAL, kept exactly
        // here) is read as a real number.
        QSet<int> wholeNumbers;
        QString key; // the single column of the primary key, empty without one
        QString identity; // the identity column, empty without one
        QString sequence; // its counter, as a qualified and quoted name
        QStringList columnsInOrder() const
        {
            QList<int> numbers = columns.keys();
            std::sort(numbers.begin(), numbers.end());
            QStringList out;
            for (int n : numbers)
                out << columns[n];
            return out;
        }
    };

    struct Statement
    {
        QByteArray name; // empty: not prepared, sent whole
        PostgresDialect::Translation translation;
        std::vector<Oid> types; // of its values, for a statement sent whole
    };

    void runScript(const QString& sql)
    {
        requireRunnable();
        refreshBeforeStatement();
        const auto t = PostgresDialect::translate(sql, m_spellings);
        Result r(exec(m_conn, [&] { return PQsendQuery(m_conn, t.text.constData()); }));
        check(r.res, sql);
        // A script may change tables and may give keys of its own.
        forgetStatements();
        loadCatalog();
        for (const Relation& rel : std::as_const(m_relations)) {
            if (!rel.sequence.isEmpty())
                resyncKeys(rel);
        }
    }

    static PGconn* connectWith(const QByteArray& where, const std::optional<QString>& password)
    {
        const QByteArray secret = password ? password->toUtf8() : QByteArray();
        // Defaults first: whatever the location says overrides them. The password goes last: a
        // location never carries one (DatabaseLocation refuses it).
        const char* keys[] = { "connect_timeout",
                               "keepalives_idle",
                               "keepalives_interval",
                               "keepalives_count",
                               "fallback_application_name",
                               "dbname",
                               "client_encoding",
                               password ? "password" : nullptr,
                               nullptr };
        const char* values[]
            = { "10", "30", "10", "3", "veltrane", where.constData(), "UTF8", secret.constData(), nullptr };
        return PQconnectdbParams(keys, values, 1);
    }

    // The login was right but may not open this database: each school's database opens to its own
    // people alone (its group role). The server names the right, CONNECT, in every language; a
    // pooler passes on its first line alone.
    static bool refusedDatabase(PGconn* conn)
    {
        static const QRegularExpression right(QStringLiteral("\\bCONNECT\\b|permission denied for database"));
        return conn && PQstatus(conn) != CONNECTION_OK && connectionMessage(conn).contains(right);
    }

    void connectTo(const QString& location)
    {
        close();
        m_stop.store(false);
        const QByteArray where = location.toUtf8();
        std::optional<QString> password = ServerPassword::Kept(location);
        PGconn* conn = connectWith(where, password);
        // A server that wants a password the password file does not hold: the user is asked
        // (once per run, ServerPassword keeps it), and asked again when it was wrong.
        for (int attempt = 0; conn && PQstatus(conn) != CONNECTION_OK && attempt < 3; ++attempt) {
            if (refusedDatabase(conn))
                break;
            const bool wrong = password && PQconnectionUsedPassword(conn);
            if (!wrong && !PQconnectionNeedsPassword(conn))
                break;
            if (wrong)
                ServerPassword::Forget(location);
            const std::optional<QString> typed = ServerPassword::Get(location, wrong);
            if (!typed)
                break;
            password = typed;
            PQfinish(conn);
            conn = connectWith(where, password);
        }
        if (!conn)
            throw DbError(DbError::Kind::CannotOpen, QStringLiteral("内存不足, 无法连接数据库服务器"));
        if (PQstatus(conn) != CONNECTION_OK) {
            const QString message = connectionMessage(conn);
            const bool needsPassword = PQconnectionNeedsPassword(conn);
            // A pooler that looks the role up itself says so before it asks for a password, where
            // the server would refuse the password: the same refused login.
            const bool refused
                = (password && PQconnectionUsedPassword(conn)) || message.contains(QLatin1String("no such user"));
            const bool otherSchool = refusedDatabase(conn);
            const QString role = QString::fromUtf8(PQuser(conn));
            const QString database = QString::fromUtf8(PQdb(conn));
            PQfinish(conn);
            if (otherSchool)
                throw DbError(DbError::Kind::CannotOpen,
                              QStringLiteral("登录 %1 不能打开数据库 %2：每所学校的数据库只对这所学校的人开放，"
                                             "请检查位置里的数据库（dbname）和登录（user）。服务器的话: %3")
                                  .arg(role, database, message));
            if (refused)
                throw DbError(DbError::Kind::LoginRefused,
                              QStringLiteral("数据库服务器 %1 没有接受这个登录: %2").arg(location, message));
            throw DbError(DbError::Kind::CannotOpen,
                          QStringLiteral("无法连接数据库服务器 %1: %2%3")
                              .arg(location, message,
                                   needsPassword ? QStringLiteral("（服务器要求密码：请把它写在 libpq 的密码文件 "
                                                                  "~/.pgpass 里，或在程序询问时输入）")
                                                 : QString()));
        }
        if (PQserverVersion(conn) < kOldestServer) {
            const int version = PQserverVersion(conn);
            PQfinish(conn);
            throw DbError(DbError::Kind::CannotOpen,
                          QStringLiteral("数据库服务器的版本 %1.%2 太旧, 至少需要 %3")
                              .arg(version / 10000)
                              .arg(version % 10000)
                              .arg(kOldestServer / 10000));
        }
        // Dates and times are read in the ISO form. A server (or a database, a role) set to
        // another form is told this session's, as a parameter that a connection pooler carries
        // over to every server connection it lends this client (pgbouncer tracks DateStyle).
        if (const char* style = PQparameterStatus(conn, "DateStyle"); !style || qstrncmp(style, "ISO", 3) != 0) {
            std::optional<Result> r;
            try {
                r.emplace(exec(conn, [conn] { return PQsendQuery(conn, "SET DateStyle = ISO"); }));
            } catch (const DbError&) {
                PQfinish(conn);
                throw;
            }
            if (PQresultStatus(r->res) != PGRES_COMMAND_OK) {
                const QString message = connectionMessage(conn);
                PQfinish(conn);
                throw DbError(DbError::Kind::CannotOpen,
                              QStringLiteral("无法连接数据库服务器 %1: %2").arg(location, message));
            }
        }
        if (password) {
            ServerPassword::Keep(location, *password);
            m_password = *password;
        }
        m_conn = conn;
        m_location = location;
        std::lock_guard<std::mutex> lock(m_cancelMutex);
        m_cancel = PQgetCancel(m_conn);
    }

    // Texts compare as the file compares them only in a database whose LC_CTYPE and
    // LC_COLLATE are "C": citext folds with the database's LC_CTYPE, which folds A-Z alone only
    // under "C", and the order of texts is the order of their bytes only under "C".
    void requireCaseFolding()
    {
        const auto r = internalQuery("SELECT datctype::text, datcollate::text, "
                                     "(SELECT oid FROM pg_type WHERE typname = 'citext' LIMIT 1)::bigint, "
                                     "pg_backend_pid() FROM pg_database WHERE datname = current_database()");
        m_citextOid = Oid(r->intAt(0, 2));
        // A connection pooler gives its clients keys of its own for cancelling: the server
        // process that answers is then not the one the connection was told of.
        m_pooled = r->intAt(0, 3) != PQbackendPID(m_conn);
        const QString ctype = r->textAt(0, 0);
        const QString collate = r->textAt(0, 1);
        const auto isC = [](const QString& l) { return l == QLatin1String("C") || l == QLatin1String("POSIX"); };
        if (!isC(ctype) || !isC(collate)) {
            throw DbError(
                DbError::Kind::NotOurSchema,
                QStringLiteral("数据库 %1 的 LC_CTYPE 是 %2, LC_COLLATE 是 %3; 本程序需要两者都是 C, "
                               "大小写才能和数据库文件一样只对 A-Z 不加区分. "
                               "请这样建立数据库: createdb --locale=C --encoding=UTF8 --template=template0 名称")
                    .arg(m_location, ctype, collate));
        }
    }

    void loadCatalog()
    {
        m_catalogStale = false;
        const auto r = internalQuery(R"SQL(
            SELECT c.oid::bigint, c.relname::text, c.relkind::text, a.attnum::int, a.attname::text,
                   CASE WHEN a.attidentity <> '' THEN pg_get_serial_sequence(quote_ident(c.relname), a.attname) END,
                   EXISTS (SELECT 1 FROM pg_index AS i WHERE i.indrelid = c.oid AND i.indisprimary
                                                      AND i.indnatts = 1 AND i.indkey[0] = a.attnum),
                   a.atttypid = 'numeric'::regtype
            FROM pg_class AS c
            JOIN pg_namespace AS n ON n.oid = c.relnamespace
            LEFT JOIN pg_attribute AS a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
                                      AND c.relkind IN ('r', 'p', 'v', 'm')
            WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'i')
            ORDER BY c.oid, a.attnum)SQL");
        QHash<Oid, Relation> relations;
        PostgresDialect::Spellings spellings;
        for (int row = 0; row < r->rowCount(); ++row) {
            const Oid oid = Oid(r->intAt(row, 0));
            Relation& rel = relations[oid];
            rel.name = r->textAt(row, 1);
            rel.kind = r->textAt(row, 2).at(0).toLatin1();
            spellings.insert(PostgresDialect::foldName(rel.name), rel.name);
            if (r->isNull(row, 3))
                continue;
            const QString column = r->textAt(row, 4);
            rel.columns.insert(int(r->intAt(row, 3)), column);
            if (r->intAt(row, 7))
                rel.wholeNumbers.insert(int(r->intAt(row, 3)));
            spellings.insert(PostgresDialect::foldName(column), column);
            if (!r->isNull(row, 5)) {
                rel.identity = column;
                rel.sequence = r->textAt(row, 5);
            }
            if (r->intAt(row, 6))
                rel.key = column;
        }
        m_relations = std::move(relations);
        m_spellings = std::move(spellings);
        m_holdsRights = internalQuery("SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'veltrane_record_marks' "
                                      "AND pronamespace = current_schema()::regnamespace)::int")
                            ->intAt(0, 0)
            != 0;
        m_relationsByName.clear();
        for (auto it = m_relations.cbegin(); it != m_relations.cend(); ++it)
            m_relationsByName.insert(PostgresDialect::foldName(it->name), it.key());
    }

    const Relation* relationNamed(const QString& name) const
    {
        const auto it = m_relationsByName.constFind(PostgresDialect::foldName(name));
        if (it == m_relationsByName.cend())
            return nullptr;
        const auto r = m_relations.constFind(*it);
        return r == m_relations.cend() ? nullptr : &*r;
    }

    void requireOpen() const
    {
        if (!m_conn)
            throw DbError(DbError::Kind::NotConnected, QStringLiteral("数据库连接没有打开"));
    }

    void requireRunnable()
    {
        requireOpen();
        if (m_stop.load())
            throw DbError(DbError::Kind::Other, QStringLiteral("操作已被中断"));
        // The server refuses everything but the end of a failed transaction; what failed says
        // more than that refusal.
        if (inFailedTransaction() && m_txFailure.failed())
            throw m_txFailure.failure();
    }

    // Work that waits for a moment when the transaction is not failed: forgotten statements
    // and a changed catalog.
    void refreshBeforeStatement()
    {
        if (PQtransactionStatus(m_conn) == PQTRANS_INERROR)
            return;
        if (m_deallocateAll) {
            m_deallocateAll = false;
            m_unused.clear();
            simple("DEALLOCATE ALL");
        }
        for (const QByteArray& name : std::exchange(m_unused, {}))
            simple(("DEALLOCATE " + name).constData());
        if (m_catalogStale)
            loadCatalog();
    }

    void forgetStatements()
    {
        m_statements.clear();
        m_statementOrder.clear();
        // Behind a pooler nothing was prepared, and DEALLOCATE ALL would reach another client's.
        m_deallocateAll = !m_pooled;
    }

    // What the server is sent for `sql`. A statement met for the first time is sent whole (one
    // round trip); one that comes again is prepared, and then costs the server no parsing and
    // planning (the 1,000 marks of the benchmark: 0.8 s unnamed, 0.53 s prepared). Behind a
    // connection pooler every statement goes unnamed, parsed, bound and run in one round trip, its
    // translation kept here: a prepared statement lives in a server session, which a pooler in
    // transaction mode lends to another client after each transaction (pgbouncer 1.18 keeps none
    // across them: "prepared statement already exists", "bind message supplies 0 parameters").
    Statement statement(const QString& sql, const QVariantList& params)
    {
        requireRunnable();
        refreshBeforeStatement();
        bool bytes = false;
        for (const QVariant& v : params)
            bytes = bytes || variantKind(v) == VariantKind::Bytes;
        const QString key = bytes ? sql + QStringLiteral("\n--bytes") : sql;
        Statement s;
        if (auto it = m_statements.find(key); it != m_statements.end()) {
            m_statementOrder.removeOne(key);
            m_statementOrder.append(key);
            s = *it;
            checkParameterCount(s, params, sql);
            return s;
        }
        s.translation = PostgresDialect::translate(sql, m_spellings);
        checkParameterCount(s, params, sql);
        // Values go as text of no declared type, so that the server takes each as what its place
        // in the statement needs (a citext compares without case, a key as a number), as the
        // file engine does; bytes go as bytes.
        s.types.assign(size_t(params.size()), 0);
        for (int i = 0; i < params.size(); ++i) {
            if (variantKind(params[i]) == VariantKind::Bytes)
                s.types[size_t(i)] = kByteaOid;
        }
        if (m_pooled) {
            keep(key, s);
            return s;
        }
        if (!m_seenOnce.contains(key)) {
            if (m_seenOnce.size() >= 4 * kStatementCacheSize)
                m_seenOnce.clear();
            m_seenOnce.insert(key);
            return s;
        }
        m_seenOnce.remove(key);
        s.name = "v" + QByteArray::number(++m_statementNumber);
        Result r(prepare(s));
        if (PQresultStatus(r.res) != PGRES_COMMAND_OK && state(r.res) == "42P18" && !inFailedTransaction()) {
            // A value whose place says nothing of its type ("? IS NULL"): taken as text.
            for (Oid& t : s.types)
                t = t ? t : kTextOid;
            Result again(prepare(s));
            if (PQresultStatus(again.res) == PGRES_COMMAND_OK)
                r = std::move(again);
        }
        check(r.res, sql);
        keep(key, s);
        return s;
    }

    Result prepare(const Statement& s)
    {
        return Result(exec(m_conn, [&] {
            return PQsendPrepare(m_conn, s.name.constData(), s.translation.text.constData(), int(s.types.size()),
                                 s.types.data());
        }));
    }

    void keep(const QString& key, const Statement& s)
    {
        m_statements.insert(key, s);
        m_statementOrder.append(key);
        while (m_statementOrder.size() > kStatementCacheSize) {
            const QByteArray name = m_statements.take(m_statementOrder.takeFirst()).name;
            if (!name.isEmpty())
                m_unused << name;
        }
    }

    static void checkParameterCount(const Statement& s, const QVariantList& params, const QString& sql)
    {
        if (s.translation.parameters != params.size()) {
            throw DbError(
                DbError::Kind::Other,
                QStringLiteral("语句需要 %1 个参数, 却给了 %2 个").arg(s.translation.parameters).arg(params.size()), 0,
                sql);
        }
    }

    // The values of a statement as libpq takes them: text of no declared type, bytes as bytes.
    struct Values
    {
        explicit Values(const QVariantList& params)
            : storage(size_t(params.size()))
            , pointers(size_t(params.size()), nullptr)
            , lengths(size_t(params.size()), 0)
            , formats(size_t(params.size()), 0)
        {
            for (int i = 0; i < params.size(); ++i) {
                const QVariant& v = params[i];
                QByteArray& text = storage[size_t(i)];
                switch (variantKind(v)) {
                case VariantKind::Null:
                    continue;
                case VariantKind::Integer:
                    text = QByteArray::number(v.toLongLong());
                    break;
                case VariantKind::Real:
                    // The shortest text that reads back as the same number: "85.1", not
                    // "85.099999999999994", so that a column kept exactly keeps what was meant.
                    text = QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
                    break;
                case VariantKind::Date:
                    text = v.toDate().toString(Qt::ISODate).toUtf8();
                    break;
                case VariantKind::DateTime:
                    text = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
                    break;
                case VariantKind::Bytes:
                    text = v.toByteArray();
                    formats[size_t(i)] = 1;
                    break;
                case VariantKind::Text:
                    text = v.toString().toUtf8();
                    break;
                }
                pointers[size_t(i)] = text.constData();
                lengths[size_t(i)] = int(text.size());
            }
        }
        int count() const { return int(pointers.size()); }
        std::vector<QByteArray> storage;
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        std::vector<int> formats;
    };

    Result run(const Statement& s, const QVariantList& params, const QString& sql)
    {
        const Values v(params);
        const auto send = [&](const std::vector<Oid>& types) {
            return Result(exec(m_conn, [&] {
                return s.name.isEmpty()
                    ? PQsendQueryParams(m_conn, s.translation.text.constData(), v.count(), types.data(),
                                        v.pointers.data(), v.lengths.data(), v.formats.data(), 0)
                    : PQsendQueryPrepared(m_conn, s.name.constData(), v.count(), v.pointers.data(), v.lengths.data(),
                                          v.formats.data(), 0);
            }));
        };
        Result r = send(s.types);
        if (s.name.isEmpty() && PQresultStatus(r.res) == PGRES_FATAL_ERROR && state(r.res) == "42P18"
            && !inTransaction()) {
            // A value whose place says nothing of its type ("? IS NULL"): taken as text, and
            // where the statement is kept, from now on also inside a transaction, where a failed
            // statement would fail all of it.
            std::vector<Oid> types = s.types;
            for (Oid& t : types)
                t = t ? t : kTextOid;
            r = send(types);
            if (PQresultStatus(r.res) != PGRES_FATAL_ERROR) {
                for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
                    if (it->name.isEmpty() && it->translation.text == s.translation.text)
                        it->types = types;
                }
            }
        }
        check(r.res, sql);
        return r;
    }

    // A large result read in chunks through a cursor, for a connection that reads one result on
    // a thread of its own: the rows pass through the connection a chunk at a time instead of
    // being held whole beside the result they become (a million marks: 250 MB less). Inside a
    // read transaction of the caller's, the cursor lives in it; otherwise in one of its own.
    std::unique_ptr<ResultTable> readInChunks(const QString& sql, const QVariantList& params)
    {
        constexpr int kChunk = 20000;
        const PostgresDialect::Translation t = PostgresDialect::translate(sql, m_spellings);
        if (t.parameters != params.size())
            return nullptr; // the usual path says what is wrong
        const bool own = !inTransaction();
        if (own)
            begin("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
        try {
            // Every row is read: the plan that gives them all fastest, not the first ones.
            simple("SET LOCAL cursor_tuple_fraction = 1.0");
            const Values v(params);
            const QByteArray declare = "DECLARE veltrane_rows NO SCROLL CURSOR FOR " + t.text;
            Result declared(exec(m_conn, [&] {
                return PQsendQueryParams(m_conn, declare.constData(), v.count(), nullptr, v.pointers.data(),
                                         v.lengths.data(), v.formats.data(), 0);
            }));
            check(declared.res, sql);
            // The next chunk is asked for before this one is read, so that the server makes it
            // while this side reads (libpq's pipeline).
            std::unique_ptr<ResultTable> table;
            Columns columns;
            const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(kChunk) + " FROM veltrane_rows";
            const auto ask = [&] {
                if (!PQsendQueryParams(m_conn, fetch.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)
                    || !PQpipelineSync(m_conn))
                    check(nullptr, sql);
            };
            if (!PQenterPipelineMode(m_conn))
                check(nullptr, sql);
            int asked = 0;
            bool last = false;
            std::optional<DbError> failure;
            ask();
            ++asked;
            while (asked > 0) {
                if (!last && !failure) {
                    ask();
                    ++asked;
                }
                // One FETCH's result, then the end of its results, then its sync.
                for (;;) {
                    Result r(awaitResult(m_conn));
                    if (!r.res) {
                        if (PQstatus(m_conn) == CONNECTION_BAD)
                            check(nullptr, sql);
                        continue;
                    }
                    const ExecStatusType status = PQresultStatus(r.res);
                    if (status == PGRES_PIPELINE_SYNC)
                        break;
                    if (status == PGRES_TUPLES_OK && !failure) {
                        if (!table) {
                            columns = describe(r.res, &t.labels);
                            table = std::make_unique<ResultTable>(columns.columns);
                        }
                        appendRows(r.res, columns, *table);
                        last = last || PQntuples(r.res) < kChunk;
                    } else if (status != PGRES_TUPLES_OK && status != PGRES_PIPELINE_ABORTED && !failure) {
                        try {
                            check(r.res, sql);
                        } catch (const DbError& e) {
                            failure = e;
                        }
                    }
                }
                --asked;
                if (m_stop.load() && !failure)
                    failure = DbError(DbError::Kind::Other, QStringLiteral("操作已被中断"));
            }
            PQexitPipelineMode(m_conn);
            if (failure)
                throw *failure;
            simple(own ? "COMMIT" : "CLOSE veltrane_rows");
            return table;
        } catch (...) {
            if (own)
                rollback();
            throw;
        }
    }

    // What PQexec gives, with a limit on every wait for the server: `send` hands the statement to
    // libpq; the first failed result is kept (as PQexec keeps it), else the last one. nullptr
    // when nothing could be sent (the connection's words say why).
    template <typename Send> PGresult* exec(PGconn* conn, Send&& send)
    {
        if (!send())
            return nullptr;
        PGresult* kept = nullptr;
        while (PGresult* r = awaitResult(conn)) {
            if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
                PQclear(r);
                continue;
            }
            PQclear(kept);
            kept = r;
        }
        return kept;
    }

    // The next result on `conn`, waiting at most the answer deadline while nothing arrives (every
    // byte that comes starts the wait anew: a long result keeps arriving); nullptr at the end of
    // a statement's results. A server that does not answer in time: the statement is cancelled,
    // the connection given up, and DbError says so.
    PGresult* awaitResult(PGconn* conn)
    {
        const int limitMs = AnswerDeadline::seconds() * 1000;
        QElapsedTimer quiet;
        quiet.start();
        while (PQisBusy(conn)) {
            const qint64 left = limitMs - quiet.elapsed();
            if (left <= 0)
                noAnswer(conn);
            pollfd wait { PQsocket(conn), POLLIN, 0 };
            const int ready = ::poll(&wait, 1, int(qMin<qint64>(left, 1000)));
            if (ready < 0 && errno != EINTR)
                break;
            if (ready <= 0)
                continue;
            if (!PQconsumeInput(conn))
                break; // the connection failed: PQgetResult reports it
            quiet.restart();
        }
        return PQgetResult(conn);
    }

    [[noreturn]] void noAnswer(PGconn* conn)
    {
        // The cancel goes on a connection of its own to the same place, which may not answer
        // either: it is sent from a thread that nobody waits for.
        if (PGcancel* cancel = PQgetCancel(conn)) {
            std::thread([cancel] {
                char buffer[256];
                PQcancel(cancel, buffer, sizeof buffer);
                PQfreeCancel(cancel);
            }).detach();
        }
        const QString location = conn == m_conn ? m_location : QString();
        if (conn == m_conn)
            dropConnection();
        // The server ends a transaction whose connection is gone (or that stays idle): nothing of
        // it is saved, and a commit that had no answer is reported as failed.
        throw DbError(DbError::Kind::NotConnected,
                      QStringLiteral("数据库服务器 %1 秒没有回答，已放弃这次操作；下一次操作会重新连接。"
                                     "服务器或网络可能停住了：%2")
                          .arg(AnswerDeadline::seconds())
                          .arg(location.isEmpty() ? QStringLiteral("连接") : location));
    }

    // Throws DbError for a failed result, with the server's words.
    void check(PGresult* res, const QString& sql)
    {
        const ExecStatusType status = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
            return;
        const QByteArray sqlState = res ? state(res) : QByteArray();
        QString message = trimmedMessage(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
        if (message.isEmpty())
            message = connectionMessage(m_conn);
        if (res) {
            const QString detail = trimmedMessage(PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL));
            if (!detail.isEmpty())
                message += QLatin1Char('\n') + detail;
        }
        DbError::Kind kind = kindOf(sqlState);
        // A full data folder: the server refuses the write (53100), or it stops altogether (a
        // PANIC of a full WAL) and only the connection's last words say why.
        const bool serverFull
            = kind == DbError::Kind::Full || message.contains(QLatin1String("No space left on device"));
        // Without a SQLSTATE the failure is libpq's own: the connection is gone or no longer to
        // be trusted, also where libpq has not marked it bad yet.
        if (noteLostConnection() || (sqlState.isEmpty() && status == PGRES_FATAL_ERROR && dropConnection())
            || kind == DbError::Kind::NotConnected) {
            if (m_conn)
                dropConnection(); // the server ended the session (57P01...)
            kind = DbError::Kind::NotConnected;
            message = QStringLiteral("与数据库服务器的连接断开了，下一次操作会重新连接: %1").arg(message);
        }
        if (serverFull) {
            kind = DbError::Kind::Full;
            message = QStringLiteral(
                          "数据库服务器的磁盘已满，这次的修改没有保存。请服务器的管理员为它的数据文件夹腾出空间。"
                          "\n%1")
                          .arg(message);
        }
        throw DbError(kind, message, codeOf(sqlState), sql);
    }

    template <typename F> std::invoke_result_t<F> failsTransaction(F&& f)
    {
        return m_txFailure.run([this] { return inTransaction(); }, f);
    }

    // Closes a connection that the server or the network has ended, so that the next use
    // connects again; true when it did.
    bool noteLostConnection()
    {
        if (!m_conn || PQstatus(m_conn) != CONNECTION_BAD)
            return false;
        return dropConnection();
    }

    bool dropConnection()
    {
        const QString location = m_location;
        close();
        m_location = location;
        return true;
    }

    static QByteArray state(PGresult* res)
    {
        const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        return s ? QByteArray(s) : QByteArray();
    }

    // A transaction begun with the program's settings for it, in one round trip.
    void begin(const char* sql) { simple((QByteArray(sql) + kTransactionSettings).constData()); }

    void simple(const char* sql)
    {
        requireRunnable();
        Result r(exec(m_conn, [&] { return PQsendQuery(m_conn, sql); }));
        check(r.res, QString::fromLatin1(sql));
    }

    // A statement of the engine's own, in the server's dialect as written: not translated, not
    // kept prepared, its columns not traced to tables.
    std::unique_ptr<ResultTable> internalQuery(const QByteArray& sql, const QList<QByteArray>& params = {})
    {
        requireRunnable();
        std::vector<const char*> values;
        for (const QByteArray& p : params)
            values.push_back(p.constData());
        Result r(exec(m_conn, [&] {
            return PQsendQueryParams(m_conn, sql.constData(), int(values.size()), nullptr, values.data(), nullptr,
                                     nullptr, 0);
        }));
        check(r.res, QString::fromUtf8(sql));
        return readResult(r.res, nullptr);
    }

    void afterWrite(const PostgresDialect::Translation& t)
    {
        if (PostgresDialect::changesSchema(t.command)) {
            forgetStatements();
            m_catalogStale = true;
            return;
        }
        if (t.command != QLatin1String("INSERT"))
            return;
        const Relation* r = relationNamed(t.insertTable);
        if (!r || r->sequence.isEmpty())
            return;
        m_lastInsertTable = m_relationsByName.value(PostgresDialect::foldName(r->name));
        bool keyGiven = t.insertColumns.isEmpty();
        for (const QString& c : t.insertColumns)
            keyGiven = keyGiven || c.compare(r->identity, Qt::CaseInsensitive) == 0;
        if (keyGiven)
            resyncKeys(*r);
    }

    // Moves the key counter of a table past the highest key in it, as the file engine's
    // AUTOINCREMENT does when a row was given its key: the next row the database numbers gets
    // a key above every key used so far.
    void resyncKeys(const Relation& r)
    {
        const QString table = quoteIdentifier(r.name);
        const QString key = quoteIdentifier(r.identity);
        internalQuery(
            QStringLiteral("SELECT setval($1::regclass, m.top) FROM (SELECT max(%1) AS top FROM %2) AS m, %3 AS s "
                           "WHERE m.top > s.last_value OR (NOT s.is_called AND m.top >= s.last_value)")
                .arg(key, table, r.sequence)
                .toUtf8(),
            { r.sequence.toUtf8() });
    }

    // What a result's columns are and how their cells are read.
    struct Columns
    {
        QVector<ResultTable::Column> columns;
        std::vector<Oid> types;
        std::vector<bool> wholeNumbers;
    };

    // For the program's statements (`labels` given), each column also names the table and
    // column it comes from, so that a result of one table can be written.
    Columns describe(PGresult* res, const PostgresDialect::Spellings* labels)
    {
        const int n = PQnfields(res);
        Columns out;
        out.columns.reserve(n);
        out.types.resize(size_t(n));
        // Internal statements read numbers as the file's NUMERIC does; the program's read them
        // as their column says.
        out.wholeNumbers.assign(size_t(n), labels == nullptr);
        bool catalogChecked = false;
        for (int i = 0; i < n; ++i) {
            ResultTable::Column c;
            c.name = QString::fromUtf8(PQfname(res, i));
            const Oid table = PQftable(res, i);
            if (labels)
                c.name = labels->value(c.name, c.name);
            if (labels && table != InvalidOid) {
                if (!m_relations.contains(table) && !catalogChecked && !inFailedTransaction()) {
                    catalogChecked = true; // made by another client since we last looked
                    loadCatalog();
                }
                const auto it = m_relations.constFind(table);
                if (it != m_relations.cend() && it->kind != 'v') {
                    c.table = it->name;
                    c.origin = it->columns.value(PQftablecol(res, i));
                }
                if (it != m_relations.cend())
                    out.wholeNumbers[size_t(i)] = it->wholeNumbers.contains(PQftablecol(res, i));
            }
            out.types[size_t(i)] = PQftype(res, i);
            c.declType = typeName(out.types[size_t(i)], m_citextOid);
            out.columns.push_back(c);
        }
        return out;
    }

    static void appendRows(PGresult* res, const Columns& c, ResultTable& table)
    {
        const int n = PQnfields(res);
        const int rows = PQntuples(res);
        for (int r = 0; r < rows; ++r) {
            const int row = table.appendRow();
            for (int i = 0; i < n; ++i) {
                if (!PQgetisnull(res, r, i))
                    readCell(PQgetvalue(res, r, i), PQgetlength(res, r, i), c.types[size_t(i)],
                             c.wholeNumbers[size_t(i)], table, row, i);
            }
        }
    }

    std::unique_ptr<ResultTable> readResult(PGresult* res, const PostgresDialect::Spellings* labels)
    {
        const Columns c = describe(res, labels);
        auto table = std::make_unique<ResultTable>(c.columns);
        appendRows(res, c, *table);
        return table;
    }

    bool inFailedTransaction() const { return m_conn && PQtransactionStatus(m_conn) == PQTRANS_INERROR; }

    static void readCell(const char* p, int len, Oid type, bool wholeNumbers, ResultTable& t, int row, int i)
    {
        qint64 whole;
        switch (type) {
        case kInt2Oid:
        case kInt4Oid:
        case kInt8Oid:
        case kOidOid:
            if (parseInt(p, len, &whole))
                return t.setInt(row, i, whole);
            break;
        case kNumericOid:
            // A number without a fraction is a whole number, as the file's NUMERIC columns
            // store it.
            if (wholeNumbers && parseInt(p, len, &whole))
                return t.setInt(row, i, whole);
            return t.setReal(row, i, parseReal(p));
        case kFloat4Oid:
        case kFloat8Oid:
            return t.setReal(row, i, parseReal(p));
        case kBoolOid:
            return t.setInt(row, i, p[0] == 't' ? 1 : 0);
        case kDateOid: {
            const QDate d = QDate::fromString(QString::fromLatin1(p, len), Qt::ISODate);
            if (d.isValid())
                return t.setDate(row, i, d);
            break;
        }
        case kTimestampOid:
        case kTimestampTzOid: {
            const QDateTime dt = parseTimestamp(QString::fromLatin1(p, len));
            if (dt.isValid())
                return t.setDateTime(row, i, dt);
            break;
        }
        case kByteaOid: {
            size_t size = 0;
            unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(p), &size);
            if (bytes) {
                t.setBlob(row, i, QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size)));
                PQfreemem(bytes);
                return;
            }
            break;
        }
        default:
            break;
        }
        t.setText(row, i, p, len);
    }

    // The database's name as libpq resolves the location (a service's file, the URI, the
    // defaults), without connecting to anything.
    static QString databaseOf(const QString& location)
    {
        const QByteArray where = location.toUtf8();
        const char* keys[] = { "dbname", nullptr };
        const char* values[] = { where.constData(), nullptr };
        // A service is resolved only by a connection: one started and given up at once resolves
        // every setting without waiting for the server.
        PGconn* probe = PQconnectStartParams(keys, values, 1);
        QString database;
        if (probe) {
            if (const char* db = PQdb(probe))
                database = QString::fromUtf8(db);
            PQfinish(probe);
        }
        return database;
    }

    static QVariant orNull(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

    // The password as the server keeps it (SCRAM-SHA-256, made here), so that the password itself
    // is never part of a statement; nothing for an empty one.
    QVariant verifier(const QString& user, const QString& password)
    {
        if (password.isEmpty())
            return {};
        const QByteArray u = user.toUtf8();
        const QByteArray p = password.toUtf8();
        char* made = PQencryptPasswordConn(m_conn, p.constData(), u.constData(), "scram-sha-256");
        if (!made)
            throw DbError(DbError::Kind::Other, QStringLiteral("无法加密密码：%1").arg(connectionMessage(m_conn)));
        const QString text = QString::fromLatin1(made);
        PQfreemem(made);
        return text;
    }

    // Whether the database says which rights its roles are meant to have (from upgrade step 11).
    bool givesRights()
    {
        return m_holdsRights
            && internalQuery("SELECT EXISTS (SELECT 1 FROM pg_proc WHERE proname = 'veltrane_give_rights' AND "
                             "pronamespace = current_schema()::regnamespace)::int")
                   ->intAt(0, 0)
            != 0;
    }

    void requireRights() const
    {
        if (!m_holdsRights)
            throw DbError(DbError::Kind::Other, QStringLiteral("这个数据库还没有服务器上的用户权限，请先升级。"));
    }

    // A shared login acts for the user the program names, in this transaction.
    void actFor()
    {
        if (!m_actingUser.isEmpty())
            query(QStringLiteral("SELECT set_config('veltrane.user', ?, true)"), { m_actingUser });
    }

    PGconn* m_conn = nullptr;
    std::mutex m_cancelMutex; // guards m_cancel, which interrupt() uses from another thread
    PGcancel* m_cancel = nullptr;
    std::atomic<bool> m_stop = false;
    QString m_location;
    QString m_password; // one the user typed, for pg_dump; empty when libpq found its own
    OpenMode m_mode = OpenMode::Normal;
    bool m_inReadTransaction = false; // begun by beginRead(), not yet ended
    Oid m_citextOid = 0;
    bool m_holdsRights = false; // the database has the server's rights (upgrade step 8)

    QHash<QString, Statement> m_statements; // prepared (behind a pooler: translated), by the program's text
    QSet<QString> m_seenOnce; // statements sent whole once, prepared when they come again
    QStringList m_statementOrder;
    quint64 m_statementNumber = 0;
    bool m_deallocateAll = false;
    QList<QByteArray> m_unused; // prepared on the server, no longer kept here
    bool m_pooled = false; // a connection pooler stands between this connection and the server

    QHash<Oid, Relation> m_relations;
    QHash<QString, Oid> m_relationsByName; // by folded name
    PostgresDialect::Spellings m_spellings;
    bool m_catalogStale = false;
    Oid m_lastInsertTable = InvalidOid;
    TransactionFailure m_txFailure;
};

} // namespace

std::unique_ptr<Engine> createPostgresEngine()
{
    return std::make_unique<PostgresEngine>();
}
