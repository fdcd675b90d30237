// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestEngines.h"

#include "core/app/Passwords.h"
#include "core/data/NewDatabase.h"
#include "core/data/SchemaCheck.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/db/ServerPassword.h"
#include "core/db/postgres/PostgresEngine.h"
#include "core/db/sqlite/SqliteEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// Picks the engine of a run from environment variables and, on the server engine, makes and drops
// databases over one shared superuser connection. Locations are built in layers: the connection
// string comes from a file, the database name replaces the maintenance database in it, a pooler's
// host and port may replace the server's, and the role helpers then edit the user. A
// ScratchDatabase takes its location in the constructor and drops its server database in the
// destructor. A missing or malformed setup ends the process with a message, while a failed drop of
// a database is just printed.
[[noreturn]] void abortRun(const QString& why)
{
    std::fprintf(stderr, "FAIL!  : %s\n", qUtf8Printable(why));
    std::exit(1);
}

// One connection as the server's superuser, for making and dropping databases.
Engine& serverAdmin()
{
    // Made on the first call and shared from then on, so a run on the file engine that asks for no
    // server database needs no server.
    static std::unique_ptr<Engine> admin = [] {
        auto e = createPostgresEngine();
        try {
            // Opens the server's own string, not one from serverDatabaseLocation(), so making and
            // dropping databases does not pass through a pooler.
            e->open(TestEngines::serverConnection());
        } catch (const DbError& err) {
            abortRun(QStringLiteral("cannot reach the test server: %1").arg(err.message()));
        }
        return e;
    }();
    return *admin;
}

} // namespace

namespace TestEngines {

Kind current()
{
    // An unset variable means sqlite. A set one must match exactly: a misspelled name ends the run
    // instead of quietly testing the wrong engine.
    const QString name = qEnvironmentVariable("VELTRANE_TEST_ENGINE", QStringLiteral("sqlite"));
    if (name == QLatin1String("postgres"))
        return Kind::Postgres;
    if (name != QLatin1String("sqlite"))
        abortRun(QStringLiteral("VELTRANE_TEST_ENGINE is %1; it must be sqlite or postgres").arg(name));
    return Kind::Sqlite;
}

QString currentName()
{
    return current() == Kind::Postgres ? QStringLiteral("postgres") : QStringLiteral("sqlite");
}

std::unique_ptr<Engine> create()
{
    return current() == Kind::Postgres ? createPostgresEngine() : createSqliteEngine();
}

QString schemaSql()
{
    return Schema::sql(current() == Kind::Postgres ? Engine::Dialect::Postgres : Engine::Dialect::Sqlite);
}

QString refusingTrigger(const QString& name, const QString& event, const QString& table, const QString& message,
                        const QString& column, int above)
{
    // A DELETE has just an OLD row. For the other events NEW holds the values about to be written,
    // and these are what the threshold is compared with.
    const QString row = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
    // A connection opened after it (a window's worker) takes the database with it all the same.
    Schema::TolerateForTesting(name);
    if (current() == Kind::Sqlite) {
        // With INSERT, column Mark and above 50 this gives "WHEN NEW.Mark > 50 "; without a column
        // there is no condition and each row is refused.
        const QString when
            = column.isEmpty() ? QString() : QStringLiteral("WHEN %1.%2 > %3 ").arg(row, column).arg(above);
        return QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %5BEGIN SELECT RAISE(ABORT, '%4'); END;")
            .arg(name, event, table, message, when);
    }
    // The function's body is the server's own text: names in it are quoted as the server keeps them.
    const QString test
        = column.isEmpty() ? QStringLiteral("TRUE") : QStringLiteral("%1.\"%2\" > %3").arg(row, column).arg(above);
    // A BEFORE trigger that returned NULL would make the server skip the row silently, so rows
    // below the threshold go through by returning OLD or NEW.
    return QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                          "IF %5 THEN RAISE EXCEPTION '%4'; END IF; RETURN %6; END $$; "
                          "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION %1();")
        .arg(name, event, table, message, test, row);
}

bool throughPooler()
{
    return !qEnvironmentVariable("VELTRANE_TEST_POOLER").isEmpty();
}

QString serverLocationAs(const QString& name, const QString& role)
{
    QString location = ScratchDatabase::serverDatabaseLocation(name);
    // Works on the superuser's location, whose text must contain user=postgres; the pooler's host
    // and port, if there is one, stay in place.
    location.replace(QStringLiteral("user=postgres"), QStringLiteral("user=") + role);
    return location;
}

QString schoolWithLogins(const QString& name, const QString& adminPassword, const QString& sql)
{
    // The owner role must already exist on the server, because CREATE DATABASE names it.
    ScratchDatabase::createServerDatabase(name, QStringLiteral("C"), QString::fromLatin1(kOwnerRole));
    const QString owner = serverLocationAs(name, QString::fromLatin1(kOwnerRole));
    // The location carries no password and the role needs one, so it has to be kept before
    // createDatabase() connects as the owner.
    ServerPassword::Keep(owner, QString::fromLatin1(kOwnerPassword));
    // The administrator's login is added before the caller's rows, so a fixture in `sql` can count
    // on it.
    Schema::createDatabase(owner, [&](Engine& e) {
        e.addLogin(QStringLiteral("admin"), 1, adminPassword, Passwords::hash(adminPassword));
        e.fillsWholeSchool();
        if (!sql.isEmpty())
            e.executeScript(sql);
    });
    return owner;
}

QString serverLocationOfPeople(const QString& name)
{
    QString location = ScratchDatabase::serverDatabaseLocation(name);
    // The ampersand goes with the parameter: "host=h&user=postgres&port=1" becomes
    // "host=h&port=1".
    location.remove(QStringLiteral("&user=postgres"));
    return location;
}

void dropSchoolWithLogins(const QString& name, const QStringList& users)
{
    // The database has to go first: PostgreSQL refuses to drop a role that still owns objects or
    // holds rights in a database.
    ScratchDatabase::dropServerDatabase(name);
    Engine& admin = serverAdmin();
    // For school s1 and user admin the role is "s1.admin"; the dot makes the quoting necessary.
    for (const QString& user : users)
        admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(admin.quoteIdentifier(name + u'.' + user)));
    admin.executeScript(
        QStringLiteral("DROP ROLE IF EXISTS %1").arg(admin.quoteIdentifier(QStringLiteral("veltrane_") + name)));
    admin.executeScript(QStringLiteral("DROP ROLE IF EXISTS %1")
                            .arg(admin.quoteIdentifier(QStringLiteral("veltrane_") + name + QStringLiteral("_web"))));
}

QString serverConnection()
{
    const QString file = qEnvironmentVariable("VELTRANE_TEST_SERVER");
    QFile f(file);
    // The name is tested first, so an unset variable ends the run without trying to open a file.
    if (file.isEmpty() || !f.open(QIODevice::ReadOnly))
        abortRun(QStringLiteral("no test server: VELTRANE_TEST_SERVER names no file (%1); run the test through "
                                "ctest, whose fixture pg_server starts one")
                     .arg(file));
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty())
        abortRun(QStringLiteral("the test server's file %1 is empty").arg(file));
    return line;
}

} // namespace TestEngines

ScratchDatabase::ScratchDatabase()
{
    if (!m_dir.isValid())
        qFatal("no temporary folder");
    if (TestEngines::current() == TestEngines::Kind::Sqlite) {
        // Just a path: no file is made yet, and m_serverName stays empty, which tells the
        // destructor that there is nothing to drop.
        m_location = m_dir.filePath(QStringLiteral("Data.mdb"));
        return;
    }
    static std::atomic<int> counter = 0;
    // The process id keeps test programs running side by side apart, the counter the objects of
    // one process: t4711_1, then t4711_2.
    m_serverName = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    m_location = createServerDatabase(m_serverName);
}

ScratchDatabase::~ScratchDatabase()
{
    if (!m_serverName.isEmpty())
        dropServerDatabase(m_serverName);
}

std::unique_ptr<Engine> ScratchDatabase::createWithSchema() const
{
    // The schema is written through a connection of its own; the engine returned is opened
    // afterwards on the finished database.
    Schema::createDatabase(m_location);
    return open();
}

std::unique_ptr<Engine> ScratchDatabase::open() const
{
    auto e = TestEngines::create();
    e->open(m_location);
    return e;
}

QString ScratchDatabase::createServerDatabase(const QString& name, const QString& ctype, const QString& owner)
{
    Engine& admin = serverAdmin();
    const QString quotedName = admin.quoteIdentifier(name);
    // FORCE ends sessions still connected to a database of that name; without it the drop would
    // fail while one is open.
    admin.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quotedName));
    // template0 is needed because PostgreSQL accepts an encoding or locale that differs from the
    // template's just for this one.
    admin.executeScript(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                       "LC_COLLATE '%2' LC_CTYPE '%2'%3")
            .arg(quotedName, ctype,
                 owner.isEmpty() ? QString() : QStringLiteral(" OWNER ") + admin.quoteIdentifier(owner)));
    return serverDatabaseLocation(name);
}

QString ScratchDatabase::directServerDatabaseLocation(const QString& name)
{
    QString location = TestEngines::serverConnection();
    // Swaps the maintenance database for `name`: ":///postgres?" becomes ":///t4711_1?", and the
    // parameters after the question mark stay.
    location.replace(QStringLiteral(":///postgres?"), QStringLiteral(":///%1?").arg(name));
    return location;
}

QString ScratchDatabase::serverDatabaseLocation(const QString& name)
{
    QString location = directServerDatabaseLocation(name);
    // Through the connection pooler of the run, when there is one (tests/support/pg-pooler):
    // the program's connections go through it, the test's own making and dropping of databases
    // goes to the server.
    if (const QString pooler = qEnvironmentVariable("VELTRANE_TEST_POOLER"); !pooler.isEmpty()) {
        QFile f(pooler);
        if (!f.open(QIODevice::ReadOnly))
            abortRun(QStringLiteral("no pooler: %1 cannot be read; run the test through ctest").arg(pooler));
        const QStringList hostAndPort = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '));
        // The file's first line must be a host and a port with one space between; a second space
        // would give three parts and end the run.
        if (hostAndPort.size() != 2)
            abortRun(QStringLiteral("the pooler's file %1 does not name a host and port").arg(pooler));
        // The pattern stops at the next ampersand, so the other parameters survive: with
        // "localhost 6432", "host=h&port=1" becomes "host=localhost&port=6432".
        location.replace(QRegularExpression(QStringLiteral("host=[^&]*")), QStringLiteral("host=") + hostAndPort[0]);
        location.replace(QRegularExpression(QStringLiteral("port=[^&]*")), QStringLiteral("port=") + hostAndPort[1]);
    }
    return location;
}

void ScratchDatabase::dropServerDatabase(const QString& name)
{
    // Called from a destructor, where an escaping exception would terminate the process, so a
    // DbError is printed and the test's own result stands.
    try {
        Engine& admin = serverAdmin();
        admin.executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(admin.quoteIdentifier(name)));
    } catch (const DbError& e) {
        std::fprintf(stderr, "could not drop the test database %s: %s\n", qUtf8Printable(name),
                     qUtf8Printable(e.message()));
    }
}
