// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/sqlite/SqliteEngine.h"

#include "core/base/AtomicFile.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/TransactionFailure.h"
#include "core/db/VariantKind.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace {

// A shared file on a network share is the normal case for this program, and SQLite's
// write-ahead log needs all its users on one host. So the file keeps a rollback journal,
// every write takes the lock at once (BEGIN IMMEDIATE) and a writer that still finds the
// file locked waits up to this long before the connection retries the whole transaction.
constexpr int kBusyTimeoutMs = 2000;
// The longest nap between two looks at a lock another computer holds.
constexpr int kBusyNapMaxMs = 10;
constexpr int kStatementCacheSize = 48;

// A statement without its comments, each run of blanks one space and none beside a bracket,
// comma or semicolon; quoted texts and names stay as written.
QString canonicalStatement(const QString& sql)
{
    QString out;
    bool blank = false;
    const auto isTight = [](QChar c) { return c == u'(' || c == u')' || c == u',' || c == u';'; };
    const auto put = [&](QChar c) {
        if (blank && !out.isEmpty() && !isTight(out.back()) && !isTight(c))
            out += u' ';
        blank = false;
        out += c;
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            while (i < sql.size() && sql[i] != u'\n')
                ++i;
            blank = true;
        } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
            blank = true;
        } else if (c.isSpace()) {
            blank = true;
        } else if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            put(c);
            for (++i; i < sql.size(); ++i) {
                out += sql[i];
                if (sql[i] == close)
                    break;
            }
        } else {
            put(c);
        }
    }
    return out;
}

DbError::Kind kindOf(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_CONSTRAINT:
        return DbError::Kind::Constraint;
    case SQLITE_READONLY:
        return DbError::Kind::ReadOnly;
    case SQLITE_FULL:
        return DbError::Kind::Full;
    case SQLITE_NOTADB:
        return DbError::Kind::NotADatabase;
    case SQLITE_CANTOPEN:
        return DbError::Kind::CannotOpen;
    default:
        return DbError::Kind::Other;
    }
}

bool isDateType(const QString& declType)
{
    return declType.contains(QLatin1String("DATE"), Qt::CaseInsensitive)
        || declType.contains(QLatin1String("TIME"), Qt::CaseInsensitive);
}

class SqliteEngine final : public Engine
{
public:
    ~SqliteEngine() override { close(); }

    void open(const QString& path, OpenMode mode = OpenMode::Normal) override
    {
        close();
        // An absolute path never starts with "file:", so it is never taken as a URI.
        const QFileInfo file(QFileInfo(path).absoluteFilePath());
        const QString absolute = file.filePath();
        if (file.isDir())
            throw DbError(DbError::Kind::IsFolder,
                          QStringLiteral("“%1”是一个文件夹，不是数据库文件。").arg(QDir::toNativeSeparators(absolute)));
        if (!file.isFile())
            throw DbError(DbError::Kind::CannotOpen,
                          QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(absolute)));
        const QByteArray name = QFile::encodeName(absolute);
        if (!openHandle(name, SQLITE_OPEN_READWRITE)) {
            // A file we may only read is still worth showing; writes then fail with the
            // engine's "readonly database" message.
            openHandle(name, SQLITE_OPEN_READONLY, true);
        }
        m_path = absolute;
        try {
            // The first read tells whether this is a database at all.
            query(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
            pragma("PRAGMA synchronous = FULL");
            // A background read visits each page about once: a small page cache does as well
            // and keeps that second connection's memory small (9 MB less beside a million marks).
            pragma(mode == OpenMode::BackgroundRead ? "PRAGMA cache_size = -2048" : "PRAGMA cache_size = -16384");
            pragma("PRAGMA temp_store = MEMORY");
            // A copy of the file may have been switched to a write-ahead log elsewhere; that
            // is unsafe on a share. Leaving it is not fatal (another copy may have it open).
            pragma("PRAGMA journal_mode = DELETE");
        } catch (...) {
            close();
            throw;
        }
    }

    void createNew(const QString& path) override
    {
        close();
        const bool memory = path == QLatin1String(":memory:");
        const QString absolute = memory ? path : QFileInfo(path).absoluteFilePath();
        // An empty file is taken: the temporary a new database is made in (AtomicFile) is one.
        if (!memory && (QFileInfo(absolute).size() > 0 || QFileInfo(absolute).isDir()))
            throw DbError(DbError::Kind::CannotOpen, QStringLiteral("文件已经存在, 不会覆盖: %1").arg(absolute));
        // A new file may go into a folder that does not exist yet, as the user's data folder
        // before an installed program first ran.
        if (!memory)
            QDir().mkpath(QFileInfo(absolute).absolutePath());
        const QByteArray name = memory ? QByteArray(":memory:") : QFile::encodeName(absolute);
        openHandle(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true);
        m_path = absolute;
        pragma("PRAGMA journal_mode = DELETE");
    }

    void close() override
    {
        if (!m_db)
            return;
        for (sqlite3_stmt* s : std::as_const(m_cache))
            sqlite3_finalize(s);
        m_cache.clear();
        m_cacheOrder.clear();
        m_primaryKeys.clear();
        const std::lock_guard<std::mutex> lock(m_handleMutex);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }

    Dialect dialect() const override { return Dialect::Sqlite; }

    bool isOpen() const override { return m_db != nullptr; }
    QString path() const override { return m_path; }
    void interrupt() override
    {
        // The engine's own interrupt is lost when it comes just before a statement starts; the
        // flag, which the progress handler reads, is not.
        m_stop.store(true);
        const std::lock_guard<std::mutex> lock(m_handleMutex);
        if (m_db)
            sqlite3_interrupt(m_db);
    }

    std::unique_ptr<ResultTable> query(const QString& sql, const QVariantList& params) override
    {
        return failsTransaction([&] { return readAll(sql, params); });
    }

    qint64 execute(const QString& sql, const QVariantList& params) override
    {
        return failsTransaction([&] { return run(sql, params); });
    }

    void executeScript(const QString& sql) override
    {
        failsTransaction([&] { runScript(sql); });
    }

    qint64 lastInsertKey() override
    {
        requireOpen();
        return sqlite3_last_insert_rowid(m_db);
    }

    void beginWrite(WriteKind) override
    {
        execute(QStringLiteral("BEGIN IMMEDIATE"), {});
        m_txFailure.clear();
    }
    // The first read takes the shared lock and keeps it to the end: no writer of another
    // connection can commit meanwhile.
    void beginRead() override
    {
        execute(QStringLiteral("BEGIN DEFERRED"), {});
        m_txFailure.clear();
    }
    void commit() override
    {
        if (m_txFailure.failed()) {
            const DbError failure = *m_txFailure.take();
            rollback();
            throw failure;
        }
        execute(QStringLiteral("COMMIT"), {});
    }
    void rollback() override
    {
        m_txFailure.clear();
        if (m_db && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool inTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }
    void serializeWrites(const QString&) override { }

    void beginExclusive(int waitMs) override
    {
        requireOpen();
        m_busyWaitMs = waitMs;
        try {
            execute(QStringLiteral("BEGIN EXCLUSIVE"), {});
        } catch (...) {
            m_busyWaitMs = kBusyTimeoutMs;
            throw;
        }
        m_busyWaitMs = kBusyTimeoutMs;
        m_txFailure.clear();
    }

    int schemaVersion() override { return int(query(QStringLiteral("PRAGMA user_version"), {})->intAt(0, 0)); }

    QString versionText() override { return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion()); }

    void setSchemaVersion(int version) override
    {
        // A pragma takes no parameters; the number is formatted by us, never a user's text.
        execute(QStringLiteral("PRAGMA user_version = %1").arg(version), {});
    }

    void checkWritable() override
    {
        requireOpen();
        const QString shown = QDir::toNativeSeparators(m_path);
        if (sqlite3_db_readonly(m_db, "main") == 1)
            throw DbError(DbError::Kind::ReadOnly, QStringLiteral("数据库文件 %1 只允许读取。").arg(shown));
        // A write needs a journal beside the file: the folder must take a new file too.
        QTemporaryFile probe(QFileInfo(m_path).absolutePath() + QStringLiteral("/.veltrane-probe-XXXXXX"));
        if (!probe.open())
            throw DbError(DbError::Kind::ReadOnly,
                          QStringLiteral("数据库文件所在的文件夹 %1 不允许写入（%2）。")
                              .arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath()), probe.errorString()));
    }

    QString quoteIdentifier(const QString& name) const override
    {
        QString q = name;
        q.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }

    // AUTOINCREMENT keeps the counter in sqlite_sequence, where a table that never gave a key
    // has no row yet.
    qint64 keyCounter(const QString& table) override
    {
        const auto r
            = query(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"), { table });
        return r->rowCount() == 0 ? 0 : r->intAt(0, 0);
    }

    void raiseKeyCounter(const QString& table, qint64 key) override
    {
        if (keyCounter(table) >= key)
            return;
        if (execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? COLLATE NOCASE"), { key, table })
            == 0)
            execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"), { table, key });
    }

    QList<IndexInfo> indexesOf(const QString& table) override
    {
        // An index the schema declared has its statement; the key's own (sqlite_autoindex_...) has none.
        const auto rows
            = query(QStringLiteral("SELECT name, sql FROM sqlite_master "
                                   "WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE AND sql IS NOT NULL "
                                   "ORDER BY rowid"),
                    { table });
        QList<IndexInfo> out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << IndexInfo { rows->textAt(r, 0), rows->textAt(r, 1) };
        return out;
    }

    QString primaryKeyOf(const QString& table) override
    {
        const QString lower = table.toLower();
        auto it = m_primaryKeys.constFind(lower);
        if (it != m_primaryKeys.cend())
            return *it;
        QString key;
        int keys = 0;
        const auto info = query(QStringLiteral("SELECT name, pk FROM pragma_table_info(?)"), { table });
        for (int r = 0; r < info->rowCount(); ++r) {
            if (info->intAt(r, 1) > 0) {
                key = info->textAt(r, 0);
                ++keys;
            }
        }
        if (keys != 1)
            key.clear(); // a table with a compound key cannot be addressed by one value
        m_primaryKeys.insert(lower, key);
        return key;
    }

    QList<ObjectInfo> schemaObjects() override
    {
        QList<ObjectInfo> out;
        const auto objects = query(QStringLiteral("SELECT name, type FROM sqlite_master "
                                                  "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' "
                                                  "ORDER BY rowid"),
                                   {});
        for (int r = 0; r < objects->rowCount(); ++r) {
            ObjectInfo o;
            o.name = objects->textAt(r, 0);
            o.isView = objects->textAt(r, 1) == QLatin1String("view");
            try {
                // Not query(): a view that cannot be read is a finding here, not a failed write.
                const auto cols = readAll(QStringLiteral("SELECT name FROM pragma_table_info(?)"), { o.name });
                for (int c = 0; c < cols->rowCount(); ++c)
                    o.columns << cols->textAt(c, 0);
            } catch (const DbError& e) {
                // A view whose table was dropped cannot name its columns; say why instead of
                // failing the whole list.
                if (!o.isView || e.kind() != DbError::Kind::Other)
                    throw;
                o.error = e.message();
            }
            out << o;
        }
        return out;
    }

    QList<SchemaEntry> schemaEntries() override
    {
        // sqlite_master keeps each statement as it was written; an index the engine made for a
        // key has none. The engine's own tables (sqlite_sequence, sqlite_stat1) are not the schema.
        const auto rows = readAll(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                 "WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                                                 "ORDER BY type, name"),
                                  {});
        QList<SchemaEntry> out;
        for (int r = 0; r < rows->rowCount(); ++r)
            out << SchemaEntry { rows->textAt(r, 0), rows->textAt(r, 1), rows->textAt(r, 2),
                                 canonicalStatement(rows->textAt(r, 3)) };
        return out;
    }

    QString integrityCheck() override
    {
        const auto result = query(QStringLiteral("PRAGMA integrity_check"), {});
        QStringList lines;
        for (int r = 0; r < result->rowCount(); ++r)
            lines << result->textAt(r, 0);
        if (lines == QStringList { QStringLiteral("ok") })
            return {};
        return lines.join(QLatin1Char('\n'));
    }

    void backupTo(const QString& target) override
    {
        requireOpen();
        // The online-backup API copies every page in one step, under one read transaction, so the
        // copy is consistent even while other computers write, and no write of theirs can make it
        // start again (as it would between steps of a few pages). On the large school it takes
        // 125 ms where VACUUM INTO took 286 ms, with a writer running as without (bench/README.md).
        // The copy goes to a temporary name, is checked and synced, and then takes its name.
        const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
        if (QFileInfo(absoluteTarget).isDir())
            throw DbError(
                DbError::Kind::IsFolder,
                QStringLiteral("备份文件的位置“%1”是一个文件夹。").arg(QDir::toNativeSeparators(absoluteTarget)));
        AtomicFile copy(absoluteTarget);
        copy.accessLike(m_path);
        openCopy(copy);
        try {
            if (inTransaction())
                copyLockedFile(copy);
            else
                copyPages(copy.temporaryPath());
        } catch (const DbError& e) {
            throw copyFailed(copy, e);
        }
        commitCopy(copy);
    }

    void restoreFrom(const QString& source, const QString& aside, int waitMs) override
    {
        requireOpen();
        sqlite3* from = nullptr;
        const QByteArray name = QFile::encodeName(QFileInfo(source).absoluteFilePath());
        int rc = sqlite3_open_v2(name.constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        const auto closeSource = qScopeGuard([&from] { sqlite3_close_v2(from); });
        if (rc != SQLITE_OK)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errmsg(from)), rc);
        sqlite3_backup* copy = sqlite3_backup_init(m_db, "main", from, "main");
        if (!copy)
            throw DbError(kindOf(sqlite3_errcode(m_db)), QString::fromUtf8(sqlite3_errmsg(m_db)),
                          sqlite3_errcode(m_db));
        bool finished = false;
        const auto finish = [&] {
            if (!finished)
                sqlite3_backup_finish(copy);
            finished = true;
        };
        const auto endCopy = qScopeGuard(finish);
        // A step of no pages takes the database to itself and copies nothing yet.
        m_busyWaitMs = waitMs;
        rc = sqlite3_backup_step(copy, 0);
        m_busyWaitMs = kBusyTimeoutMs;
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw DbError(DbError::Kind::Busy, QStringLiteral("另一台电脑正在使用这个数据库。"), rc);
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
        if (!aside.isEmpty()) {
            // Nobody else can change the file now: a copy of its bytes is the database as it is.
            AtomicFile copy(aside);
            copy.accessLike(m_path);
            openCopy(copy);
            try {
                copyLockedFile(copy);
            } catch (const DbError& e) {
                throw copyFailed(copy, e);
            }
            commitCopy(copy);
        }
        rc = sqlite3_backup_step(copy, -1);
        if (rc != SQLITE_DONE)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
        finished = true;
        rc = sqlite3_backup_finish(copy);
        if (rc != SQLITE_OK)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
        // The schema and its statements are those of the file now.
        for (sqlite3_stmt* s : std::as_const(m_cache))
            sqlite3_finalize(s);
        m_cache.clear();
        m_cacheOrder.clear();
        m_primaryKeys.clear();
    }

private:
    template <typename F> std::invoke_result_t<F> failsTransaction(F&& f)
    {
        return m_txFailure.run([this] { return inTransaction(); }, f);
    }

    std::unique_ptr<ResultTable> readAll(const QString& sql, const QVariantList& params)
    {
        Prepared stmt(*this, sql);
        bind(stmt, params, sql);
        sqlite3_stmt* s = stmt.get();
        const int n = sqlite3_column_count(s);
        QVector<ResultTable::Column> cols;
        cols.reserve(n);
        QVector<bool> dateCol(n);
        for (int i = 0; i < n; ++i) {
            ResultTable::Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(s, i));
            c.table = QString::fromUtf8(nullToEmpty(sqlite3_column_table_name(s, i)));
            c.origin = QString::fromUtf8(nullToEmpty(sqlite3_column_origin_name(s, i)));
            c.declType = QString::fromUtf8(nullToEmpty(sqlite3_column_decltype(s, i)));
            dateCol[i] = isDateType(c.declType);
            cols.push_back(c);
        }
        auto table = std::make_unique<ResultTable>(std::move(cols));
        for (;;) {
            const int rc = sqlite3_step(s);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                fail(rc, sql);
            const int row = table->appendRow();
            for (int i = 0; i < n; ++i)
                readCell(sqlite3_column_value(s, i), dateCol[i], *table, row, i);
        }
        return table;
    }

    qint64 run(const QString& sql, const QVariantList& params)
    {
        Prepared stmt(*this, sql);
        bind(stmt, params, sql);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) { }
        if (rc != SQLITE_DONE)
            fail(rc, sql);
        return sqlite3_changes64(m_db);
    }

    void runScript(const QString& sql)
    {
        requireOpen();
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(err);
            throw DbError(kindOf(rc), msg, rc, sql);
        }
    }

    // A prepared statement borrowed from the cache (or made for this call), reset and
    // returned to the cache when the call ends, so that no statement stays half-stepped.
    //
    // Its texts are bound without a copy: their UTF-8 lives here until release() has cleared
    // the bindings. A statement of many rows repeats a few texts in every row (the time, the
    // user, an exam's name, a student's number for each of the student's marks); a text held by
    // one parameter and shared with another is converted once.
    class Prepared
    {
    public:
        Prepared(SqliteEngine& e, const QString& sql)
            : m_engine(e)
            , m_sql(sql)
        {
            m_stmt = e.acquire(sql);
        }
        ~Prepared() { m_engine.release(m_sql, m_stmt); }
        sqlite3_stmt* get() const { return m_stmt; }

        // The UTF-8 of `text`, kept until the bindings are cleared. `shared` is a string a
        // parameter holds itself (not a temporary), so that its address names it for the call.
        const QByteArray& utf8(const QString& text, bool shared)
        {
            if (shared) {
                const auto key = qMakePair(text.constData(), text.size());
                if (const auto it = m_converted.constFind(key); it != m_converted.cend())
                    return m_texts.at(*it);
                m_converted.insert(key, m_texts.size());
            }
            m_texts.append(text.toUtf8());
            return m_texts.constLast();
        }

    private:
        SqliteEngine& m_engine;
        QString m_sql;
        sqlite3_stmt* m_stmt;
        // A QByteArray's bytes stay where they are when the list grows.
        QList<QByteArray> m_texts;
        QHash<QPair<const QChar*, qsizetype>, qsizetype> m_converted;
    };

    static const char* nullToEmpty(const char* s) { return s ? s : ""; }

    // Opens the handle with `flags`; false (or DbError when `throwOnFailure`) when the engine
    // refuses. One connection serves one thread: without the per-call mutex, reading a
    // million rows costs a fifth less.
    bool openHandle(const QByteArray& name, int flags, bool throwOnFailure = false)
    {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(name.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
            sqlite3_close_v2(db);
            if (throwOnFailure)
                throw DbError(kindOf(rc), msg, rc);
            return false;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, waitWhileBusy, this);
        sqlite3_progress_handler(
            db, 1000, [](void* stop) { return static_cast<std::atomic<bool>*>(stop)->load() ? 1 : 0; }, &m_stop);
        // interrupt() may look at the handle from another thread.
        const std::lock_guard<std::mutex> lock(m_handleMutex);
        m_db = db;
        return true;
    }

    // Waits for another computer's lock in naps of a random 1 to kBusyNapMaxMs, up to
    // m_busyWaitMs in all; an interrupted connection stops waiting at once, which the engine's own
    // wait would not notice (closing a window whose grid waits for a lock would freeze it for the
    // whole wait, and again for every retry). The engine hands a freed lock to nobody in
    // particular: whoever looks first takes it. With 7 computers writing without pause, naps that
    // grow to 25 ms in fixed steps let a newcomer wait 4 to 8 s (median) and up to 19 s, and some
    // never got the lock; random naps of at most 10 ms let it in after about half a second, 2 s at
    // most (bench/BusyLoad.cpp). A look is one lock request, cheap even on a file server.
    static int waitWhileBusy(void* engine, int count)
    {
        auto* self = static_cast<SqliteEngine*>(engine);
        if (self->m_stop.load())
            return 0;
        if (count == 0)
            self->m_busySince.start();
        const qint64 left = self->m_busyWaitMs - self->m_busySince.elapsed();
        if (left <= 0)
            return 0;
        const int nap = 1 + int(QRandomGenerator::global()->bounded(kBusyNapMaxMs));
        sqlite3_sleep(int(std::min<qint64>(nap, left)));
        return 1;
    }

    void requireOpen() const
    {
        if (!m_db)
            throw DbError(DbError::Kind::NotConnected, QStringLiteral("数据库连接没有打开"));
    }

    void pragma(const char* sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
        sqlite3_free(err);
        if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
            fail(rc, QString::fromLatin1(sql));
    }

    [[noreturn]] void fail(int rc, const QString& sql)
    {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        throw DbError(kindOf(rc), msg, rc, sql);
    }

    sqlite3_stmt* acquire(const QString& sql)
    {
        requireOpen();
        // The progress handler looks at the flag only every thousand steps, which a short
        // statement never reaches.
        if (m_stop.load())
            throw DbError(DbError::Kind::Other, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)), SQLITE_INTERRUPT,
                          sql);
        if (sqlite3_stmt* cached = m_cache.take(sql)) {
            m_cacheOrder.removeOne(sql);
            return cached;
        }
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* s = nullptr;
        const char* tail = nullptr;
        const int rc
            = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &s, &tail);
        if (rc != SQLITE_OK)
            fail(rc, sql);
        if (!s)
            throw DbError(DbError::Kind::Other, QStringLiteral("空语句"), 0, sql);
        // One call runs one statement: text after it would otherwise be silently ignored.
        for (const char* p = tail; p && *p; ++p) {
            if (!isspace(static_cast<unsigned char>(*p)) && *p != ';') {
                sqlite3_finalize(s);
                throw DbError(DbError::Kind::Other, QStringLiteral("一次只能执行一条语句"), 0, sql);
            }
        }
        return s;
    }

    void release(const QString& sql, sqlite3_stmt* s)
    {
        if (!s)
            return;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        if (!m_db || m_cache.contains(sql)) {
            sqlite3_finalize(s);
            return;
        }
        m_cache.insert(sql, s);
        m_cacheOrder.append(sql);
        while (m_cacheOrder.size() > kStatementCacheSize)
            sqlite3_finalize(m_cache.take(m_cacheOrder.takeFirst()));
    }

    void bind(Prepared& stmt, const QVariantList& params, const QString& sql)
    {
        sqlite3_stmt* s = stmt.get();
        const int expected = sqlite3_bind_parameter_count(s);
        if (expected != params.size()) {
            throw DbError(DbError::Kind::Other,
                          QStringLiteral("语句需要 %1 个参数, 却给了 %2 个").arg(expected).arg(params.size()), 0, sql);
        }
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            const int pos = i + 1;
            int rc = SQLITE_OK;
            switch (variantKind(v)) {
            case VariantKind::Null:
                rc = sqlite3_bind_null(s, pos);
                break;
            case VariantKind::Integer:
                rc = sqlite3_bind_int64(s, pos, v.toLongLong());
                break;
            case VariantKind::Real:
                rc = sqlite3_bind_double(s, pos, v.toDouble());
                break;
            case VariantKind::Date:
                rc = bindText(s, pos, stmt.utf8(v.toDate().toString(Qt::ISODate), false));
                break;
            case VariantKind::DateTime:
                rc = bindText(s, pos, stmt.utf8(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), false));
                break;
            case VariantKind::Bytes: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(s, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case VariantKind::Text:
                if (v.typeId() == QMetaType::QString)
                    rc = bindText(s, pos, stmt.utf8(*static_cast<const QString*>(v.constData()), true));
                else
                    rc = bindText(s, pos, stmt.utf8(v.toString(), false));
                break;
            }
            if (rc != SQLITE_OK)
                fail(rc, sql);
        }
    }

    // `utf8` outlives the binding (Prepared keeps it).
    static int bindText(sqlite3_stmt* s, int pos, const QByteArray& utf8)
    {
        return sqlite3_bind_text64(s, pos, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    }

    // Reads the cell through its value object: one call for the value instead of three column
    // calls that each check the statement again, a tenth of a million-row fetch. The value is
    // "unprotected" in SQLite's words, which matters only when another thread uses the
    // connection; ours serves one thread.
    static void readCell(sqlite3_value* v, bool dateColumn, ResultTable& t, int row, int i)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            return t.setInt(row, i, sqlite3_value_int64(v));
        case SQLITE_FLOAT:
            return t.setReal(row, i, sqlite3_value_double(v));
        case SQLITE_BLOB: {
            const void* p = sqlite3_value_blob(v);
            return t.setBlob(row, i, QByteArray(static_cast<const char*>(p), sqlite3_value_bytes(v)));
        }
        default: {
            const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int len = sqlite3_value_bytes(v);
            if (dateColumn && (len == 10 || len == 19)) {
                const QString text = QString::fromLatin1(p, len);
                if (len == 10) {
                    const QDate d = QDate::fromString(text, Qt::ISODate);
                    if (d.isValid())
                        return t.setDate(row, i, d);
                } else {
                    const QDateTime dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                    if (dt.isValid())
                        return t.setDateTime(row, i, dt);
                }
            }
            return t.setText(row, i, p, len);
        }
        }
    }

    // The database file as it stands, read through the connection's own file handle: inside
    // an exclusive transaction nobody else writes and the file holds exactly the committed
    // state. The backup API refuses to read from a connection in a write transaction, and a second
    // handle on the file would drop this process's locks when it is closed.
    void copyLockedFile(AtomicFile& out)
    {
        sqlite3_file* db = nullptr;
        if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &db) != SQLITE_OK || !db || !db->pMethods)
            throw DbError(DbError::Kind::Other, QStringLiteral("无法读取数据库文件"));
        sqlite3_int64 size = 0;
        int rc = db->pMethods->xFileSize(db, &size);
        if (rc != SQLITE_OK)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (sqlite3_int64 offset = 0; offset < size; offset += chunk.size()) {
            const int n = int(qMin<sqlite3_int64>(chunk.size(), size - offset));
            rc = db->pMethods->xRead(db, chunk.data(), n, offset);
            if (rc != SQLITE_OK)
                throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
            if (out.write(chunk.constData(), n) != n)
                throw DbError(out.diskFull() ? DbError::Kind::Full : DbError::Kind::Other, out.errorText());
        }
    }

    // Every page of the open database into the empty file `target`, in one step. The target needs
    // no journal: it takes its name only once it is whole, checked and synced.
    void copyPages(const QString& target)
    {
        sqlite3* to = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to, SQLITE_OPEN_READWRITE, nullptr);
        const auto closeTarget = qScopeGuard([&to] { sqlite3_close_v2(to); });
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(to, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errmsg(to)), rc);
        // One read transaction of the source for the whole copy: steps of some pages each, so
        // that a stop is heard between them, see one state of the database, and no other
        // computer's write comes between them (which would make the copy start again).
        rc = sqlite3_exec(m_db, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        const auto endRead = qScopeGuard([this] { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errmsg(m_db)), rc);
        sqlite3_backup* pages = sqlite3_backup_init(to, "main", m_db, "main");
        if (!pages)
            throw DbError(kindOf(sqlite3_errcode(to)), QString::fromUtf8(sqlite3_errmsg(to)), sqlite3_errcode(to));
        constexpr int kPagesPerStep = 4096;
        do {
            rc = m_stop.load() ? SQLITE_INTERRUPT : sqlite3_backup_step(pages, kPagesPerStep);
        } while (rc == SQLITE_OK);
        const int finished = sqlite3_backup_finish(pages);
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
            throw DbError(DbError::Kind::Busy, QStringLiteral("另一台电脑正在使用这个数据库。"), rc);
        if (rc != SQLITE_DONE)
            throw DbError(kindOf(rc), QString::fromUtf8(sqlite3_errstr(rc)), rc);
        if (finished != SQLITE_OK)
            throw DbError(kindOf(finished), QString::fromUtf8(sqlite3_errmsg(to)), finished);
    }

    // The temporary of a copy, beside it; the engine would only say that it cannot open it.
    static void openCopy(AtomicFile& copy)
    {
        if (!copy.open())
            throw DbError(copy.diskFull() ? DbError::Kind::Full : DbError::Kind::ReadOnly, copy.errorText());
    }

    // What a failed copy tells: a full disk as such, the engine's own words otherwise. The
    // temporary is gone.
    static DbError copyFailed(AtomicFile& copy, const DbError& e)
    {
        if (e.kind() == DbError::Kind::Full || AtomicFile::folderIsFull(QFileInfo(copy.target()).absolutePath())) {
            copy.failWith(e.message());
            return DbError(DbError::Kind::Full, AtomicFile::diskFullText(QDir::toNativeSeparators(copy.target())));
        }
        copy.discard();
        return e;
    }

    // Checks the copy, makes sure it is on the disk and gives it its name.
    static void commitCopy(AtomicFile& copy)
    {
        // The check reads the copy while it is synced: the two take as long as the longer.
        if (copy.commitCheckingWhileSyncing(quickCheck))
            return;
        throw DbError(copy.diskFull() ? DbError::Kind::Full : DbError::Kind::Other, copy.errorText());
    }

    static QString quickCheck(const QString& file)
    {
        sqlite3* copy = nullptr;
        const QByteArray name = QFile::encodeName(file);
        int rc = sqlite3_open_v2(name.constData(), &copy, SQLITE_OPEN_READONLY, nullptr);
        QString verdict;
        if (rc == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            rc = sqlite3_prepare_v2(copy, "PRAGMA quick_check", -1, &s, nullptr);
            if (rc == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
                verdict = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            else
                verdict = QString::fromUtf8(sqlite3_errmsg(copy));
            sqlite3_finalize(s);
        } else {
            verdict = QString::fromUtf8(sqlite3_errstr(rc));
        }
        sqlite3_close_v2(copy);
        return verdict == QLatin1String("ok") ? QString() : QStringLiteral("备份文件检查失败：%1").arg(verdict);
    }

    sqlite3* m_db = nullptr;
    std::atomic<bool> m_stop = false; // set by interrupt()
    int m_busyWaitMs = kBusyTimeoutMs; // how long one statement waits for another computer's lock
    QElapsedTimer m_busySince; // since when the statement now waiting has waited
    std::mutex m_handleMutex; // m_db's changes against interrupt() on another thread
    QString m_path;
    QHash<QString, sqlite3_stmt*> m_cache;
    QStringList m_cacheOrder;
    QHash<QString, QString> m_primaryKeys;
    TransactionFailure m_txFailure;
};

} // namespace

std::unique_ptr<Engine> createSqliteEngine()
{
    return std::make_unique<SqliteEngine>();
}
