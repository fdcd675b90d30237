// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of a school on a database server: the copy of the large school into it, the
// floor of its rebuilds in psql, and new computers connecting while seven others write. The
// other figures run on the server as they run on the file, given its location.
#include "bench/ChildProcess.h"
#include "bench/Figures.h"
#include "core/analysis/WorkTables.h"
#include "core/backup/SchoolCopy.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/postgres/PostgresBackup.h"
#include "core/db/postgres/PostgresDialect.h"
#include "core/db/postgres/PostgresEngine.h"

#include <QRegularExpression>

namespace Figures {

namespace {

const QStringList kWorkTables { QStringLiteral("tblStudentHz"), QStringLiteral("tblBjHz"), QStringLiteral("tblBjZCJ") };

// The server database of the figure made again, empty: --admin names the server as its
// superuser, the database is the one of --database.
void emptyDatabase(const Args& a)
{
    const QString name = a.option(QStringLiteral("database-name"));
    auto admin = createPostgresEngine();
    admin->open(a.option(QStringLiteral("admin")));
    const QString quoted = admin->quoteIdentifier(name);
    admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(quoted));
    admin->executeScript(
        QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'")
            .arg(quoted));
}

// `veltrane-admin copy` of the large school's file into an empty server database.
void copyToServer(const Args& a)
{
    emptyDatabase(a);
    const DatabaseLocation source = DatabaseLocation::fromText(a.option(QStringLiteral("source")));
    const DatabaseLocation target = DatabaseLocation::fromText(a.database);
    Timed(QStringLiteral("copy"), [&] { SchoolCopy::Copy(source, target); });
}

// The floor on the server: the rebuilds' own statements in the server's dialect, each table's
// in one transaction, in a plain psql; the time is the sum of psql's own statement timings.
void psqlFloor(const Args& a)
{
    UseDatabaseFile(a.database);
    const QStringList statements = WorkTables::SetBasedStatements(CurrentDb());
    PostgresDialect::Spellings spellings;
    for (const Engine::ObjectInfo& o : CurrentDb().engine().schemaObjects()) {
        spellings.insert(PostgresDialect::foldName(o.name), o.name);
        for (const QString& c : o.columns)
            spellings.insert(PostgresDialect::foldName(c), c);
    }
    const int version
        = CurrentDb().queryValue(QStringLiteral("SELECT current_setting('server_version_num')::int")).toInt();
    CloseDatabase();
    if (statements.size() != 2 * kWorkTables.size())
        Fail(QStringLiteral("expected a DELETE and an INSERT per working table"));
    QByteArray script = "\\timing on\n";
    for (int i = 0; i < statements.size(); i += 2) {
        script += "BEGIN ISOLATION LEVEL SERIALIZABLE;\n";
        script += PostgresDialect::translate(statements[i], spellings).text + ";\n";
        script += PostgresDialect::translate(statements[i + 1], spellings).text + ";\nCOMMIT;\n";
    }
    const ChildProcess::Result r
        = ChildProcess::run(PostgresBackup::clientProgram(QStringLiteral("psql"), version),
                            { QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                              QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), a.database },
                            {}, script);
    if (!r.ok())
        Fail(QStringLiteral("psql failed (%1): %2").arg(r.ending(), QString::fromUtf8(r.err)));
    static const QRegularExpression timing(QStringLiteral("Time: ([0-9.]+) ms"));
    QList<double> ms;
    for (auto it = timing.globalMatch(QString::fromUtf8(r.out)); it.hasNext();)
        ms << it.next().captured(1).toDouble();
    if (ms.size() != 4 * kWorkTables.size())
        Fail(QStringLiteral("psql printed %1 timings instead of %2").arg(ms.size()).arg(4 * kWorkTables.size()));
    double total = 0;
    for (int t = 0; t < kWorkTables.size(); ++t) {
        double table = 0;
        for (int i = 0; i < 4; ++i)
            table += ms[4 * t + i];
        Report(kWorkTables[t], table);
        total += table;
    }
    Report(QStringLiteral("total"), total);
}

// veltrane-busyload on a new school in the figure's server database: seven computers writing
// marks without a pause, thirty new ones connecting and recording one mark each.
void newcomers(const Args& a)
{
    emptyDatabase(a);
    const ChildProcess::Result r = ChildProcess::run(a.binFolder + QStringLiteral("/veltrane-busyload"),
                                                     { QStringLiteral("--server"), a.database });
    if (!r.ok())
        Fail(QStringLiteral("veltrane-busyload failed (%1): %2 %3")
                 .arg(r.ending(), QString::fromUtf8(r.out), QString::fromUtf8(r.err)));
    const QString out = QString::fromUtf8(r.out);
    static const QRegularExpression failed(QStringLiteral("newcomers failed: (\\d+) of (\\d+)"));
    static const QRegularExpression each(QStringLiteral("each newcomer \\(ms\\):((?: \\d+)+)"));
    const auto f = failed.match(out);
    const auto e = each.match(out);
    if (!f.hasMatch() || !e.hasMatch())
        Fail(QStringLiteral("veltrane-busyload said: %1").arg(out));
    if (f.captured(1).toInt() != 0)
        Fail(QStringLiteral("%1 of %2 newcomers failed: %3").arg(f.captured(1), f.captured(2), out));
    QList<double> times;
    for (const QString& t : e.captured(1).split(u' ', Qt::SkipEmptyParts))
        times << t.toDouble();
    std::sort(times.begin(), times.end());
    Report(QStringLiteral("median"), times[times.size() / 2]);
    Report(QStringLiteral("max"), times.last());
}

// veltrane-officeload on the figure's server database (the large school): fifty computers doing
// an office's mix, five actions each, all at once. A failed action fails the figure.
void officeLoad(const Args& a)
{
    const ChildProcess::Result r = ChildProcess::run(
        a.binFolder + QStringLiteral("/veltrane-officeload"),
        { a.database, QStringLiteral("--clients"), QString::number(a.number(QStringLiteral("clients"), 50)),
          QStringLiteral("--rounds"), QString::number(a.number(QStringLiteral("rounds"), 5)),
          QStringLiteral("--folder"), a.scratch });
    const QString out = QString::fromUtf8(r.out);
    if (!r.ok())
        Fail(QStringLiteral("veltrane-officeload failed (%1): %2 %3").arg(r.ending(), out, QString::fromUtf8(r.err)));
    static const QRegularExpression failed(QStringLiteral("failed: (\\d+) of (\\d+)"));
    static const QRegularExpression analyses(QStringLiteral("analyses: p95 (\\d+) ms"));
    static const QRegularExpression import(QStringLiteral("import: p95 (\\d+) ms, alone (\\d+) ms"));
    const auto f = failed.match(out);
    const auto an = analyses.match(out);
    const auto im = import.match(out);
    if (!f.hasMatch() || !an.hasMatch() || !im.hasMatch())
        Fail(QStringLiteral("veltrane-officeload said: %1").arg(out));
    if (f.captured(1).toInt() != 0)
        Fail(QStringLiteral("%1 of %2 actions failed: %3").arg(f.captured(1), f.captured(2), out));
    Report(QStringLiteral("analyses-p95"), an.captured(1).toDouble());
    Report(QStringLiteral("import-p95"), im.captured(1).toDouble());
    Report(QStringLiteral("import-alone"), im.captured(2).toDouble());
}

} // namespace

QList<Figure> serverFigures()
{
    return {
        { QStringLiteral("copy-to-server"), false, copyToServer },
        { QStringLiteral("psql-floor"), false, psqlFloor },
        { QStringLiteral("newcomers"), false, newcomers },
        { QStringLiteral("office-load"), false, officeLoad },
    };
}

} // namespace Figures
