#pragma once

#include "core/db/DatabaseLocation.h"
#include "core/db/DbError.h"
#include "core/db/ResultTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One connection to one database, in the dialect of one engine. Everything engine-specific
// (SQL quoting, error codes, locking and busy handling, backup, integrity check) lives behind
// this interface; nothing above it knows which engine it talks to.
//
// Every method throws DbError on failure.
class Engine
{
public:
    virtual ~Engine() = default;

    // Which of the program's schema texts the engine runs: data/sqlite/ or data/postgres/, the
    // same tables and upgrade steps numbered alike, each in its engine's dialect.
    enum class Dialect { Sqlite, Postgres };
    virtual Dialect dialect() const = 0;

    enum class OpenMode {
        Normal,
        // A connection that reads one large result once, on a thread of its own: a small page
        // cache does as well there and keeps its memory small.
        BackgroundRead,
    };
    // Opens an existing database: `path` is a DatabaseLocation's text().
    virtual void open(const QString& path, OpenMode mode = OpenMode::Normal) = 0;
    // Makes a new, empty database at a path where no file exists yet (":memory:" for one that
    // lives only as long as the connection), with its folder if that is missing, and opens it.
    virtual void createNew(const QString& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QString path() const = 0;
    // Makes the statement that another thread is running on this connection stop at once with
    // a DbError, and every later one: for a connection that is being given up. The one method
    // that may be called from a thread other than the connection's.
    virtual void interrupt() = 0;

    // Runs a statement and fetches its whole result; the statement is finished before this
    // returns, so no lock outlives the call.
    virtual std::unique_ptr<ResultTable> query(const QString& sql, const QVariantList& params) = 0;
    // Runs a statement that returns no rows; returns the number of rows it changed.
    virtual qint64 execute(const QString& sql, const QVariantList& params) = 0;
    // Several statements separated by ";" with no parameters (schema scripts).
    virtual void executeScript(const QString& sql) = 0;
    // The key the database assigned to the last row inserted on this connection.
    virtual qint64 lastInsertKey() = 0;

    // A transaction that takes the write lock at once, so that two writers never both read
    // and then fail to write. A statement that fails inside it fails all of it (the server
    // refuses every later statement of such a transaction): commit then throws that failure
    // and saves nothing. Decide inside a transaction by reading first, not by catching a write.
    virtual void beginWrite() = 0;
    // A transaction that only reads and sees one state of the database throughout, while
    // others go on writing (a copy of the whole school). It ends with commit or rollback.
    virtual void beginRead() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // Inside a write transaction, before its first read: waits until no other transaction
    // writes `table` and keeps others from writing it until this one ends (readers go on,
    // seeing it as it was), so that what this transaction reads includes the other's work. For
    // the rebuilds of the working tables, one at a time across all computers. The file engine's
    // write lock already admits one writer at a time: there it does nothing.
    virtual void serializeWrites(const QString& table) = 0;
    // A transaction that has the database to itself: nobody else reads or writes until it
    // ends (on a server others may still read the database as it was). Waits at most `waitMs`
    // for the others to finish; Busy when they have not.
    virtual void beginExclusive(int waitMs) = 0;

    // The version of the program's schema the database holds (0 when it has none), and
    // setting it (inside the transaction that brings the schema there).
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;
    // The engine and its version, for the user to read ("SQLite 3.40.1", "PostgreSQL 15.6");
    // empty when it cannot say.
    virtual QString versionText() { return {}; }
    // Throws ReadOnly, saying why, when nothing could be saved in the database: the file, its
    // folder or the connection may only be read.
    virtual void checkWritable() = 0;

    virtual QString quoteIdentifier(const QString& name) const = 0;
    // The column that identifies a row of the table, empty when it has none.
    virtual QString primaryKeyOf(const QString& table) = 0;

    struct IndexInfo
    {
        QString name;
        QString sql; // the statement that makes it again
    };
    // The table's own indexes, its key's excepted: what a bulk load may drop and make again
    // afterwards, which is faster than keeping them up to date row by row.
    virtual QList<IndexInfo> indexesOf(const QString& table) = 0;
    // The highest key the table has given so far (0 when none), also when that row is gone:
    // the next key it gives is above it. raiseKeyCounter makes it at least `key`.
    virtual qint64 keyCounter(const QString& table) = 0;
    virtual void raiseKeyCounter(const QString& table, qint64 key) = 0;

    struct ObjectInfo
    {
        QString name;
        bool isView = false;
        QStringList columns;
        // Why the columns could not be read (a view over a table that is gone); empty if they were.
        QString error;
    };
    // Every table and view of the database with its columns, in definition order.
    virtual QList<ObjectInfo> schemaObjects() = 0;
    // Empty when the engine finds the file sound, otherwise its report.
    virtual QString integrityCheck() = 0;
    // A consistent copy of the open database at the target path, also while other computers
    // write to it, and also inside beginExclusive() (the copy then shows the database as it
    // was when that began). The target is replaced only once the copy is complete and checked.
    virtual void backupTo(const QString& target) = 0;
    // Replaces the whole open database by the database file `source`, all of it or nothing (a
    // failure or a crash part way leaves the database as it was). Waits at most `waitMs` to have
    // the database to itself; Busy, with nothing changed, when another computer still uses it.
    // Having it, it first keeps the database as it stands at `aside` (a checked copy), unless
    // that is empty. The file engine's own; other engines refuse (their tools restore them).
    virtual void restoreFrom(const QString& source, const QString& aside, int waitMs);
};

inline void Engine::restoreFrom(const QString&, const QString&, int)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("这种数据库不能由本程序恢复，请用数据库服务器自己的工具恢复。"));
}
