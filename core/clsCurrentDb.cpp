/*
 * Keeps the program's shared database connection: finds the file, opens and checks it, and runs
 * reads and writes on it. CurrentDbPtr() makes the object on first use, and statements reach the
 * file through engine(), which connects when no engine is open. A busy file makes a read run again
 * by itself, but a write only as its whole transaction. UseDatabaseFile fixes the path in advance;
 * otherwise GetDatabasePath tries the data folder, then the stored setting, then asks the user.
 */
#include "clsCurrentDb.h"

#include "Banner.h"
#include "DbError.h"
#include "Engine.h"
#include "Schema.h"
#include "Settings.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {

// Counts the first try too, so at most four pauses of 20 to 199 ms lie between the tries.
constexpr int kBusyAttempts = 5;

std::shared_ptr<clsCurrentDb>& instance()
{
    static std::shared_ptr<clsCurrentDb> db;
    return db;
}

// Only Busy is tried again; another error, or the fifth Busy, reaches the caller. `f` starts over
// each time, so it must be repeatable.
template <typename F> auto retryWhileBusy(F&& f)
{
    for (int attempt = 1;; ++attempt) {
        try {
            return f();
        } catch (const DbError& e) {
            if (e.kind() != DbError::Kind::Busy || attempt >= kBusyAttempts)
                throw;
        }
        // The engine already waited; a short random pause keeps two computers from meeting
        // again at the same moment.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(180));
    }
}

bool isBareName(const QString& s)
{
    // With Unicode properties \w also matches Chinese characters, so 班级 counts as a bare name,
    // while text with a space in it does not.
    static const QRegularExpression re(QStringLiteral("^\\w+$"), QRegularExpression::UseUnicodePropertiesOption);
    return re.match(s).hasMatch();
}

} // namespace

clsCurrentDb::clsCurrentDb() = default;

clsCurrentDb::clsCurrentDb(const QString& fixedPath)
    : m_fixedPath(fixedPath)
{
}

clsCurrentDb::~clsCurrentDb()
{
    Disconnect();
}

void clsCurrentDb::Connect()
{
    Disconnect();
    const QString path = m_fixedPath.isEmpty() ? GetDatabasePath() : m_fixedPath;
    auto engine = createSqliteEngine();
    try {
        engine->open(path);
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::NotADatabase)
            throw DbError(
                e.kind(),
                QStringLiteral("文件 %1 不是本程序的数据库 (%2)").arg(QFileInfo(path).absoluteFilePath(), e.message()),
                e.engineCode());
        throw;
    }
    const QStringList missing = Schema::missingObjects(*engine);
    if (!missing.isEmpty()) {
        throw DbError(DbError::Kind::NotOurSchema,
                      QStringLiteral("文件 %1 不是本程序的数据库: 缺少 %2")
                          .arg(QFileInfo(path).absoluteFilePath(), missing.join(QStringLiteral(", "))));
    }
    // Stored only after the schema check: a throw above destroys the local engine and leaves this
    // object unconnected.
    m_engine = std::move(engine);
}

void clsCurrentDb::Disconnect()
{
    if (m_engine)
        m_engine->close();
    m_engine.reset();
}

bool clsCurrentDb::IsConnected() const
{
    return m_engine && m_engine->isOpen();
}

QString clsCurrentDb::DatabasePath() const
{
    return IsConnected() ? m_engine->path() : QString();
}

Engine& clsCurrentDb::engine()
{
    if (!IsConnected())
        Connect();
    return *m_engine;
}

RecordSetPtr clsCurrentDb::OpenRecordset(const QString& statement, const QVariantList& params, int cursorType,
                                         int lockType)
{
    Q_UNUSED(cursorType);
    const QString sql = SelectText(statement);
    Engine& e = engine();

    auto table = retryWhileBusy([&] { return e.query(sql, params); });

    // The result can be written through when all its columns that come from a table come
    // from one table whose key is among them; lock kind 1 asks for a read-only result.
    QString base;
    bool oneTable = true;
    // Columns from tables A, none and a count as one table, so the result may be writable; A and B
    // make it read-only.
    for (const auto& c : table->columns()) {
        if (c.table.isEmpty())
            continue;
        if (base.isEmpty())
            base = c.table;
        else if (base.compare(c.table, Qt::CaseInsensitive) != 0)
            oneTable = false;
    }
    int keyColumn = -1;
    if (oneTable && !base.isEmpty() && lockType != 1) {
        const QString key = e.primaryKeyOf(base);
        for (int i = 0; i < table->columnCount() && !key.isEmpty(); ++i) {
            const auto& c = table->columns()[i];
            if (c.table.compare(base, Qt::CaseInsensitive) == 0 && c.origin.compare(key, Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                break;
            }
        }
    }
    // Without a key column the table name goes too, so RecordSet gets both or neither.
    if (keyColumn < 0)
        base.clear();
    return RecordSet::create(std::move(table), base, keyColumn, weak_from_this());
}

QString clsCurrentDb::SelectText(const QString& statement)
{
    QString sql = statement.trimmed();
    sql.remove(QLatin1Char(';'));
    if (isBareName(sql))
        sql = QStringLiteral("SELECT * FROM ") + engine().quoteIdentifier(sql);
    return sql;
}

qint64 clsCurrentDb::ExeSql(const QString& statement, const QVariantList& params)
{
    qint64 changed = 0;
    // Assigned, not added up, so after a retry it holds the count of the run that was committed.
    Transaction([&] { changed = engine().execute(statement, params); });
    return changed;
}

void clsCurrentDb::Transaction(const std::function<void()>& work)
{
    // `e` refers to the engine that Disconnect() destroys, so `work` must not connect or
    // disconnect this object.
    Engine& e = engine();
    if (e.inTransaction()) {
        work();
        return;
    }
    retryWhileBusy([&] {
        try {
            e.beginWrite();
            work();
            e.commit();
        } catch (...) {
            // Also reached when beginWrite() itself throws, so rollback() is then called with no
            // transaction begun. Rethrowing lets retryWhileBusy see a Busy and run `work` again
            // from its start.
            e.rollback();
            throw;
        }
    });
}

QVariant clsCurrentDb::Scalar(const QString& statement, const QVariantList& params)
{
    Engine& e = engine();
    auto table = retryWhileBusy([&] { return e.query(statement, params); });
    // The null given here looks the same as a null stored in the first field; a caller that must
    // tell them apart needs another query.
    if (table->rowCount() == 0 || table->columnCount() == 0)
        return {};
    return table->value(0, 0);
}

std::shared_ptr<clsCurrentDb> CurrentDbPtr()
{
    auto& db = instance();
    if (!db) {
        db = std::make_shared<clsCurrentDb>();
        try {
            db->Connect();
        } catch (const DbError&) {
            // Left unconnected: the first statement connects again and reports why it can't.
        }
    }
    return db;
}

clsCurrentDb& CurrentDb()
{
    return *CurrentDbPtr();
}

void UseDatabaseFile(const QString& path)
{
    // Put in place before connecting: if Connect() throws, CurrentDb() stays bound to this path
    // and the next statement tries it again.
    instance() = std::make_shared<clsCurrentDb>(path);
    instance()->Connect();
}

void CloseDatabase()
{
    instance().reset();
}

QString ExampleDatabasePath()
{
    return QStringLiteral("\\\\Server\\School\\Data.mdb");
}

QString GetDatabasePath()
{
    // A file in the data folder wins over the stored setting, which is then neither read nor
    // changed.
    const QString beside = DataFolder() + QStringLiteral("Data.mdb");
    if (QFileInfo(beside).isFile())
        return beside;

    QString path = ReadSetting(QStringLiteral("DataBaseFilePath"));
    if (!QFileInfo(path).isFile())
        path.clear();
    if (!path.isEmpty())
        return path;

    // Asks until the answer names an existing file. A wrong answer is offered again for
    // correction; an empty one ends the program.
    for (;;) {
        if (path.isEmpty())
            path = ExampleDatabasePath();
        const QString answer
            = InputBox(QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"), AppBanner(), path).trimmed();
        if (answer.isEmpty())
            EndProgram(0);
        path = answer;
        if (QFileInfo(path).isFile())
            break;
    }
    WriteSetting(QStringLiteral("DataBaseFilePath"), path);
    return path;
}

void BackupDatabaseFile(const QString& databasePath, const QString& target)
{
    // Uses an engine of its own, so the shared connection is neither needed nor disturbed.
    auto engine = createSqliteEngine();
    engine->open(databasePath);
    engine->backupTo(target);
}
