#pragma once

#include "core/data/RecordSet.h"
#include "core/db/DatabaseLocation.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Engine;
class Progress;

// The program's one connection to its database. CurrentDb() makes it on first use and
// connects it; OpenRecordset and ExeSql take every value as a bound parameter, and throw
// DbError with the engine's words when the engine refuses.
//
// Writes run in a transaction that takes the write lock at once; when another computer holds
// the lock for longer than the engine waits, the whole transaction is run again (BusyRetry)
// before the failure reaches the caller. Reads are retried the same way.
class Database : public std::enable_shared_from_this<Database>
{
public:
    explicit Database(DatabaseLocation location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection; a file that is not a database of this program, or one whose schema
    // version is not this program's, is refused with DbError (NotADatabase, NotOurSchema,
    // SchemaVersion…) and leaves the connection closed.
    void Connect();
    void Disconnect();
    bool IsConnected() const;
    // Where the database is: decided when the program started, the same while it runs.
    const DatabaseLocation& Location() const { return m_location; }

    // A statement (values as `?` parameters) or the bare name of a table or saved query.
    // Spaces around it and every ";" in it are removed first. Connects when not connected.
    RecordSetPtr OpenRecordset(const QString& statement, const QVariantList& params = {}, int cursorType = 1,
                               int lockType = 3);
    // The statement OpenRecordset runs for `statement`: trimmed, without ";", a bare name
    // made a SELECT of all its rows.
    QString SelectText(const QString& statement);
    // Runs one statement that returns no rows, unchanged; returns the rows it changed.
    qint64 ExeSql(const QString& statement, const QVariantList& params = {});
    // Runs `work` as one transaction: all of it is committed or none. Nested calls join the
    // outer transaction. `work` may run more than once when the file is busy, so it must only
    // talk to the database (keep in-memory changes until Transaction returns).
    void Transaction(const std::function<void()>& work);
    // The first column of the first row, or null when there is no row.
    QVariant Scalar(const QString& statement, const QVariantList& params = {});

    // The connected engine (connecting first); throws DbError when that fails.
    Engine& engine();

private:
    const DatabaseLocation m_location;
    std::unique_ptr<Engine> m_engine;
};

// The one connection object of the program, for the location UseDatabase gave, created (and
// connected) on first use. A failed connect leaves it unconnected; the next OpenRecordset or
// ExeSql tries again and throws. Before UseDatabase every statement fails with NotConnected.
Database& CurrentDb();
std::shared_ptr<Database> CurrentDbPtr();
// Makes CurrentDb the connection to `location` and connects it (throws DbError when that
// fails; CurrentDb then stays unconnected for that location). The program calls it once at
// start; the tool, tests and benchmarks whenever they change databases.
void UseDatabase(const DatabaseLocation& location);
void UseDatabaseFile(const QString& path);
// Releases CurrentDb, closing its connection; a later use makes a new one for the same location.
void CloseDatabase();

// Makes CurrentDb() on the thread that creates it a connection of its own to `location` while
// it lives, so that work beside the windows (a rebuild, an import) runs the code the windows
// run, on another connection. The program's one connection is not touched. interrupt() may be
// called from any thread: the statement running on this connection stops with a DbError, as
// does every later one.
class ThreadDatabase
{
public:
    explicit ThreadDatabase(const DatabaseLocation& location);
    ~ThreadDatabase();
    ThreadDatabase(const ThreadDatabase&) = delete;
    ThreadDatabase& operator=(const ThreadDatabase&) = delete;

    void interrupt();

private:
    std::shared_ptr<Database> m_db;
    std::shared_ptr<Database> m_outer;
};

// A consistent copy of the database, also while other computers write to it. A stop asked of
// `progress` interrupts it: it throws then and leaves no file behind.
void BackupDatabase(const DatabaseLocation& location, const QString& target, Progress* progress = nullptr);
