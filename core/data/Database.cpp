// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"

#include "core/base/Progress.h"
#include "core/data/EngineFactory.h"
#include "core/data/SchemaCheck.h"
#include "core/db/BusyRetry.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"

#include <QRegularExpression>

namespace {

// The location is kept apart from the connection: CloseDatabase() drops only `db`, and
// CurrentDbPtr() can build the next one from what stays here.
struct Instance
{
    std::shared_ptr<Database> db;
    DatabaseLocation location;
};

Instance& instance()
{
    static Instance current;
    return current;
}

// The connection of a thread that works beside the windows (ThreadDatabase).
thread_local std::shared_ptr<Database> t_threadDb;

bool isBareName(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^\\w+$"), QRegularExpression::UseUnicodePropertiesOption);
    return re.match(s).hasMatch();
}

} // namespace

Database::Database(DatabaseLocation location)
    : m_location(std::move(location))
{
}

Database::~Database()
{
    Disconnect();
}

void Database::Connect()
{
    Disconnect();
    // Opening and checking are repeated as one unit: when the check meets a busy file, its engine
    // is destroyed and the next try opens a new one.
    auto engine = BusyRetry::run([&] {
        auto opened = openEngine(m_location);
        Schema::checkUsable(*opened);
        return opened;
    });
    m_engine = std::move(engine);
    // Each connect makes a new engine, which has not been told the user, so the remembered name is
    // passed on again. A name set while unconnected waits in m_actingUser for this step.
    if (!m_actingUser.isEmpty())
        m_engine->setActingUser(m_actingUser);
}

void Database::setActingUser(const QString& userName)
{
    m_actingUser = userName;
    if (m_engine)
        m_engine->setActingUser(userName);
}

void Database::Disconnect()
{
    if (m_engine)
        m_engine->close();
    m_engine.reset();
}

bool Database::IsConnected() const
{
    return m_engine && m_engine->isOpen();
}

// The reference holds only until the next Connect() or Disconnect(), as both destroy the current
// engine.
Engine& Database::engine()
{
    if (!IsConnected())
        Connect();
    return *m_engine;
}

std::unique_ptr<ResultTable> Database::query(const QString& sql, const QVariantList& params)
{
    Engine& e = engine();
    if (e.inTransaction())
        return e.query(sql, params);
    return BusyRetry::run([&] { return e.query(sql, params); });
}

QVariant Database::queryValue(const QString& sql, const QVariantList& params)
{
    const auto table = query(sql, params);
    if (table->rowCount() == 0 || table->columnCount() == 0)
        return {};
    return table->value(0, 0);
}

qint64 Database::execute(const QString& sql, const QVariantList& params)
{
    qint64 changed = 0;
    transaction([&] { changed = engine().execute(sql, params); });
    return changed;
}

void Database::transaction(const std::function<void()>& work, Engine::WriteKind kind)
{
    Engine& e = engine();
    // No savepoint is set: nothing is undone at this level, so an exception from nested work has
    // to travel up to the outermost call and its rollback.
    if (e.inTransaction()) {
        work();
        return;
    }
    BusyRetry::run([&] {
        try {
            e.beginWrite(kind);
            work();
            e.commit();
        } catch (...) {
            e.rollback();
            throw;
        }
    });
}

RecordSetPtr Database::openRecordSet(const QString& statement, const QVariantList& params, Access access)
{
    const QString sql = selectText(statement);
    Engine& e = engine();
    auto table = query(sql, params);

    // The result can be written back when all its columns that come from a table come from one
    // table whose key is among them.
    QString base;
    bool oneTable = true;
    for (const auto& c : table->columns()) {
        if (c.table.isEmpty())
            continue;
        if (base.isEmpty())
            base = c.table;
        else if (base.compare(c.table, Qt::CaseInsensitive) != 0)
            oneTable = false;
    }
    // For a result with ID and 班级名称 of tblClass, whose key is ID, this becomes 0. With 班级名称 alone
    // no column matches the key, it stays -1 and the result can't be written back.
    int keyColumn = -1;
    if (oneTable && !base.isEmpty() && access == Access::Writable) {
        const QString key = e.primaryKeyOf(base);
        for (int i = 0; i < table->columnCount() && !key.isEmpty(); ++i) {
            const auto& c = table->columns()[i];
            if (c.table.compare(base, Qt::CaseInsensitive) == 0 && c.origin.compare(key, Qt::CaseInsensitive) == 0) {
                keyColumn = i;
                break;
            }
        }
    }
    if (keyColumn < 0)
        base.clear();
    // The record set is handed a weak pointer, which needs this object to be owned by a
    // shared_ptr: otherwise weak_from_this() is empty.
    return RecordSet::create(std::move(table), base, keyColumn, weak_from_this());
}

QString Database::selectText(const QString& statement)
{
    QString sql = statement.trimmed();
    sql.remove(QLatin1Char(';'));
    if (isBareName(sql))
        sql = QStringLiteral("SELECT * FROM ") + engine().quoteIdentifier(sql);
    return sql;
}

std::shared_ptr<Database> CurrentDbPtr()
{
    // Looked at first, so a thread with its own connection does not reach the shared instance
    // through here.
    if (t_threadDb)
        return t_threadDb;
    Instance& current = instance();
    if (!current.db) {
        current.db = std::make_shared<Database>(current.location);
        try {
            current.db->Connect();
        } catch (const DbError&) {
            // Left unconnected: the first statement connects again and reports why it can't.
        }
    }
    return current.db;
}

Database& CurrentDb()
{
    return *CurrentDbPtr();
}

void UseDatabase(const DatabaseLocation& location)
{
    Instance& current = instance();
    current.db.reset();
    // Set before connecting, so that after a failed Connect() later statements still go to the new
    // location and not the old one.
    current.location = location;
    current.db = std::make_shared<Database>(location);
    current.db->Connect();
}

void ChooseDatabase(const DatabaseLocation& location)
{
    Instance& current = instance();
    current.db.reset();
    current.location = location;
    // Because the object now exists, CurrentDbPtr() returns it without trying to connect; the
    // first statement does that through engine().
    current.db = std::make_shared<Database>(location);
}

void UseDatabaseFile(const QString& path)
{
    UseDatabase(DatabaseLocation::fromText(path));
}

void CloseDatabase()
{
    instance().db.reset();
}

ThreadDatabase::ThreadDatabase(const DatabaseLocation& location)
    : m_db(std::make_shared<Database>(location))
    , m_outer(t_threadDb)
{
    // Connected here, so that interrupt() from another thread finds the engine made.
    m_db->Connect();
    // Comes last: if Connect() throws, the destructor does not run, and the thread must still have
    // its earlier connection.
    t_threadDb = m_db;
}

ThreadDatabase::~ThreadDatabase()
{
    // t_threadDb is per thread, so this has to run on the thread that constructed the object.
    // Nested objects must end in reverse order for each to restore the one before it.
    t_threadDb = m_outer;
}

void ThreadDatabase::interrupt()
{
    // Without this check engine() would open a new connection just to interrupt it.
    if (m_db->IsConnected())
        m_db->engine().interrupt();
}

void BackupDatabase(const DatabaseLocation& location, const QString& target, Progress* progress)
{
    const std::unique_ptr<Engine> engine = openEngine(location);
    if (!progress) {
        engine->backupTo(target);
        return;
    }
    // Declared after `engine` and so destroyed before it: the handler is cleared while the engine
    // it refers to still exists. If a stop was already requested, the handler runs here, before
    // the copy starts.
    const ProgressStopScope stop(*progress, [&engine] { engine->interrupt(); });
    engine->backupTo(target);
}
