// SPDX-License-Identifier: GPL-3.0-or-later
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
    // Makes a new, empty database at a path where no file exists yet or an empty one lies (the
    // temporary a new file is made in; ":memory:" for one that lives only as long as the
    // connection), with its folder if that is missing, and opens it.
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

    // What a write transaction holds its rules by, where writers run side by side (a server;
    // the file admits one writer at a time and treats all three alike).
    enum class WriteKind {
        // Every check sees one state of the database, and a transaction that another one would
        // have changed under it fails and runs again (SERIALIZABLE): the services' rules.
        Rules,
        // The same, and no mark is written while it lives: the rules that read marks (a
        // student deleted with its marks, a name list's name still used by marks, a full mark
        // never below a stored mark), so that no mark writer comes between their check and
        // their write.
        RulesOverMarks,
        // Marks of students, exams and subjects that exist: writers of marks never wait for
        // each other nor fail for each other, each statement sees what others committed (READ
        // COMMITTED), one mark per place is the unique key's, and RulesOverMarks waits for them.
        Marks,
    };
    // A transaction that takes the write lock at once, so that two writers never both read
    // and then fail to write. A statement that fails inside it fails all of it (the server
    // refuses every later statement of such a transaction): commit then throws that failure
    // and saves nothing. Decide inside a transaction by reading first, not by catching a write.
    virtual void beginWrite(WriteKind kind = WriteKind::Rules) = 0;
    // What a SELECT ends with to hold the rows it reads against other writers until the
    // transaction ends (" FOR UPDATE" on a server); empty where one writer at a time has the
    // database.
    virtual QString rowLockClause() const { return {}; }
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

    // One object of the schema as the database defines it: a table, an index, a view or a
    // trigger, with the statement that makes it, without comments and with its blanks
    // canonical, so that two databases made by the same statements give the same text.
    struct SchemaEntry
    {
        QString kind; // "table", "index", "view", "trigger"
        QString name;
        QString table; // the table an index or trigger belongs to
        QString definition;
        bool operator==(const SchemaEntry&) const = default;
    };
    // Every such object of the database, the engine's own bookkeeping left out. An engine whose
    // schema is held by the rights of its roles (a server: only the owner may change it) and
    // which the program cannot make a copy of to compare with gives none.
    virtual QList<SchemaEntry> schemaEntries() { return {}; }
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
    // Reads a backup of a server's database (pg_dump's custom format) into the open database,
    // which must hold nothing yet, all of it or nothing. The server engine's own; other engines
    // refuse. The engine is closed afterwards: open it again to work with what it holds.
    virtual void restoreDump(const QString& dump);

    // ---- The rules a database holds itself -------------------------------------------------
    // A file holds none: whoever may write it may change anything in it, so the program checks
    // the levels and writes the record of mark changes. A server holds them (docs/server.md):
    // a login role for each person in the school's group role, users and levels changed only by
    // its functions, which check the caller's level, and the record of mark changes written by
    // its own trigger, whoever changes a mark.

    // Whether the database writes the record of mark changes itself.
    virtual bool recordsMarkChanges() const { return false; }
    // Who changes marks in the write transaction now open, for that record: settings of this
    // transaction alone (a connection pooler may hand the connection to someone else after it).
    virtual void passChangeContext(const QString& user, const QString& computer, const QString& source);
    // In the write transaction now open, a whole school is put in as it is (a copy with its own
    // record, a demo school): the database adds no rows of its own to the record of mark changes
    // (only its owner may ask that).
    virtual void fillsWholeSchool() { }

    // Whether the database keeps its users' logins and levels itself.
    virtual bool keepsLogins() const { return false; }

    // What the roles of the database have more or less than the rights the program means them to
    // have on its objects, a line for each role and object (a server's; a file has no roles).
    virtual QStringList rightsProblems() { return {}; }
    // Gives every role exactly those rights, on the open write transaction: the owner's work, done
    // by init, copy, upgrade and restore (and by an upgrade of a database already up to date whose
    // rights differ).
    virtual void giveIntendedRights() { }
    // Who the connection is. A person logs in as their own role; a shared login (one role for an
    // office) is whoever the program names (setActingUser); the owner of the school's tables and a
    // server's superuser may do anything.
    struct Caller
    {
        enum class Kind { None, Person, Shared, Owner };
        Kind kind = Kind::None;
        qint64 userKey = 0; // the user, 0 when nobody is known
        QString userName;
        int level = 0;
    };
    virtual Caller caller();
    // The program's user that a shared login acts for, passed with each change of users.
    virtual void setActingUser(const QString& userName) { m_actingUser = userName; }
    // Inside a write transaction. A new user of `level`: a person or the owner makes the user a
    // login of its own with `password` (the server keeps it, encrypted by the client); the owner
    // and a shared login keep `programHash` for a shared login to check. Returns its UserKey.
    // The server refuses (DbError) a caller that may not, or a name it cannot take.
    virtual qint64 addLogin(const QString& name, int level, const QString& password, const QString& programHash);
    // A user's new password: the login's own where the user has one, else `programHash`. False
    // when the user is no longer there.
    virtual bool changeLoginPassword(qint64 userKey, const QString& password, const QString& programHash);
    // The user and their login gone; false when the user is no longer there.
    virtual bool removeLogin(qint64 userKey);
    // A shared login's stored hash replaced after a login, where it is still `checked`.
    virtual void replaceProgramHash(qint64 userKey, const QString& checked, const QString& fresh);
    // The location `location` as the person `userName` logs in there with a login of their own;
    // empty where the engine keeps no logins of people.
    virtual QString personLocation(const QString& location, const QString& userName) const;

protected:
    QString m_actingUser;
};

inline void Engine::passChangeContext(const QString&, const QString&, const QString&) { }

inline Engine::Caller Engine::caller()
{
    return {};
}

inline qint64 Engine::addLogin(const QString&, int, const QString&, const QString&)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("这种数据库不保存登录。"));
}

inline bool Engine::changeLoginPassword(qint64, const QString&, const QString&)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("这种数据库不保存登录。"));
}

inline bool Engine::removeLogin(qint64)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("这种数据库不保存登录。"));
}

inline void Engine::replaceProgramHash(qint64, const QString&, const QString&) { }

inline QString Engine::personLocation(const QString&, const QString&) const
{
    return {};
}

inline void Engine::restoreFrom(const QString&, const QString&, int)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("这种数据库不能由本程序恢复，请用数据库服务器自己的工具恢复。"));
}

inline void Engine::restoreDump(const QString&)
{
    throw DbError(DbError::Kind::Other, QStringLiteral("服务器的备份只能恢复到数据库服务器上。"));
}
