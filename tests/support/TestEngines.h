// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The engine an engine-facing test runs on. One test executable serves both: ctest runs it
// once with VELTRANE_TEST_ENGINE=sqlite and once with VELTRANE_TEST_ENGINE=postgres (see
// veltrane_add_engine_test in tests/CMakeLists.txt); the server run needs the throwaway server
// that ctest's fixture starts (tests/support/pg-server), and fails when there is none.
namespace TestEngines {

enum class Kind { Sqlite, Postgres };

Kind current();
QString currentName();
std::unique_ptr<Engine> create();
// The schema text of the engine under test.
QString schemaSql();
// Statements that make a rule of the database refuse every `event` ("INSERT", "UPDATE",
// "DELETE") on `table` with `message` (with `column`, only rows whose column is above `above`),
// in the dialect of the engine under test: a write that fails halfway, for tests of what a
// failed write leaves.
QString refusingTrigger(const QString& name, const QString& event, const QString& table, const QString& message,
                        const QString& column = {}, int above = 0);
// The throwaway server's two roles of an office (tests/support/pg-server), which log in with a
// password only: the owner of a school's database and the office computers' role.
inline const char* const kOwnerRole = "veltrane_owner";
inline const char* const kOwnerPassword = "owner-secret";
inline const char* const kOfficeRole = "veltrane_office";
inline const char* const kOfficePassword = "office-secret";
// The web service's login (veltrane-web), a member of no school until given its web rights.
inline const char* const kWebRole = "veltrane_web";
inline const char* const kWebPassword = "web-secret";
// Whether the program's connections of this run go through a connection pooler
// (tests/support/pg-pooler, VELTRANE_TEST_POOLER).
bool throughPooler();
// The location of the server database `name` as `role`.
QString serverLocationAs(const QString& name, const QString& role);
// The connection string of the throwaway server (as its superuser, to its maintenance
// database); aborts the test when the fixture did not start one.
QString serverConnection();
// A school's database `name` on the throwaway server as init makes one for people who log in
// with logins of their own: owned by the owner role, its super administrator "admin" a login of
// their own with `adminPassword`, then the rows of `sql`. The owner's location (its password kept).
QString schoolWithLogins(const QString& name, const QString& adminPassword, const QString& sql = {});
// The location of the server database `name` that names no role: its people log in as themselves.
QString serverLocationOfPeople(const QString& name);
// Drops the database and the login roles of its people `users`, with its group role: the logins are
// the server's, not the database's.
void dropSchoolWithLogins(const QString& name, const QStringList& users);

} // namespace TestEngines

// For a case that only the file engine has (its file layer, its journal, its lock): on the
// server engine the case says so and ends; what the server does instead is tested on its own
// (tests/core/db/postgres/tst_postgresengine.cpp).
#define VELTRANE_FILE_ENGINE_ONLY(why)                                                                                 \
    do {                                                                                                               \
        if (TestEngines::current() != TestEngines::Kind::Sqlite) {                                                     \
            qInfo("file engine only: %s", why);                                                                        \
            return;                                                                                                    \
        }                                                                                                              \
    } while (0)

// A new, empty database of the engine under test, removed again when the object goes: a file
// in a temporary folder, or a database of its own on the throwaway server (LC_CTYPE and
// LC_COLLATE "C", as the program asks of a server database).
class ScratchDatabase
{
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // What Engine::open and createNew take: a file path (no file there yet) or a server
    // connection string.
    QString location() const { return m_location; }
    // An engine on the database, made with the schema first.
    std::unique_ptr<Engine> createWithSchema() const;
    std::unique_ptr<Engine> open() const;

    // A database of its own on the server, named after this process; `ctype`, when given,
    // instead of "C" (a database the program must refuse). Returns its connection string.
    static QString createServerDatabase(const QString& name, const QString& ctype = QStringLiteral("C"),
                                        const QString& owner = {});
    static void dropServerDatabase(const QString& name);
    // The location of the server database `name` (through the run's connection pooler, when it
    // has one).
    static QString serverDatabaseLocation(const QString& name);
    // The same on the server itself, never through a pooler: what needs a session of its own
    // (pg_restore sets the session's search path, which a pooler in transaction mode would lend
    // to the next client).
    static QString directServerDatabaseLocation(const QString& name);

private:
    QTemporaryDir m_dir;
    QString m_serverName;
    QString m_location;
};
