// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/db/DatabaseLocation.h"
#include "core/db/Engine.h"
#include "core/db/ResultTable.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

class Progress;

// A connection to the program's database over the engine that serves its location: the one way
// core reaches the data. Every value is a bound parameter; a refusal of the engine is thrown as
// DbError with the engine's words.
//
// query reads, execute writes one statement, transaction runs work that belongs together as one
// transaction that takes the write lock at once. When another computer holds the lock for
// longer than the engine waits, the whole unit (the read, the transaction) runs again
// (BusyRetry) before the failure reaches the caller; inside a transaction nothing is retried on
// its own, since the transaction as a whole is.
//
// openRecordSet is for the grids: a result set the windows show and, where it comes from one
// table with its key, write back through RecordEdit.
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

    // Runs a statement that returns rows and fetches them all. Connects when not connected.
    std::unique_ptr<ResultTable> query(const QString& sql, const QVariantList& params = {});
    // The first column of the first row, or null when there is no row.
    QVariant queryValue(const QString& sql, const QVariantList& params = {});
    // Runs one statement that returns no rows, in a transaction of its own unless one is open;
    // returns the rows it changed.
    qint64 execute(const QString& sql, const QVariantList& params = {});
    // Runs `work` as one transaction: all of it is committed or none. Nested calls join the
    // outer transaction. `work` may run more than once when the file is busy, so it must only
    // talk to the database (keep in-memory changes until transaction returns).
    // `kind` says what its checks hold by on a server (Engine::WriteKind); a nested call joins
    // the outer transaction, whatever its kind.
    void transaction(const std::function<void()>& work, Engine::WriteKind kind = Engine::WriteKind::Rules);

    enum class Access {
        // Written back through RecordEdit where the result comes from one table with its key.
        Writable,
        // Never written back (results that are only shown).
        ReadOnly,
    };
    // A result set for a grid: a statement (values as `?` parameters) or the bare name of a
    // table or saved query. Spaces around it and every ";" in it are removed first.
    RecordSetPtr openRecordSet(const QString& statement, const QVariantList& params = {},
                               Access access = Access::Writable);
    // The statement openRecordSet runs for `statement`: trimmed, without ";", a bare name
    // made a SELECT of all its rows.
    QString selectText(const QString& statement);

    // The connected engine (connecting first), for what only the engine can say or do (its
    // dialect, a quoted name, the last key given); throws DbError when that fails.
    Engine& engine();

    // The program's user this connection acts for, where one login serves a whole office (a
    // server's shared login, Engine::setActingUser): set after the program's login, kept over
    // reconnections.
    void setActingUser(const QString& userName);

private:
    const DatabaseLocation m_location;
    std::unique_ptr<Engine> m_engine;
    QString m_actingUser;
};

// The one connection object of the program, for the location UseDatabase gave, created (and
// connected) on first use. A failed connect leaves it unconnected; the next statement tries
// again and throws. Before UseDatabase every statement fails with NotConnected.
Database& CurrentDb();
std::shared_ptr<Database> CurrentDbPtr();
// Makes CurrentDb the connection to `location` and connects it (throws DbError when that
// fails; CurrentDb then stays unconnected for that location). The program calls it once at
// start; the tool, tests and benchmarks whenever they change databases.
void UseDatabase(const DatabaseLocation& location);
// Points CurrentDb at `location` without connecting: a server's people each log in with their own
// login, known only at the program's login, which then uses UseDatabase.
void ChooseDatabase(const DatabaseLocation& location);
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
