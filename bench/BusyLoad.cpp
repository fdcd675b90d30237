// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-busyload: how the program fares on one database that several computers write to
// without pause. Seven writer processes record marks as fast as they can; meanwhile thirty new
// processes, one after another, each open the database and record one mark as the score-entry
// window does. It prints, for the newcomers, how many failed and how long each took, and checks
// that the database is sound and holds exactly the newcomers' marks that were reported saved.
//
//   veltrane-busyload [--writers N] [--newcomers N] [--folder DIR] [--server LOCATION]
//
// The database is a new file in a temporary folder, or with --server a new school in the empty
// server database LOCATION. Every process is this program: "--writer DATABASE STOP" and
// "--newcomer DATABASE INDEX" are its children. Not a test: no test asserts these timings.

#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/marks/MarkEntry.h"
#include "core/school/DemoSchool.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString kNewcomerExam = QStringLiteral("新来的电脑的考试");

// Records marks without pause until the stop file is there; each one its own transaction, as the
// score-entry window writes them. Prints how many of its marks failed.
int writer(const QString& file, const QString& stop)
{
    UseDatabaseFile(file);
    const auto students = CurrentDb().openRecordSet(QStringLiteral("SELECT ID FROM tblStudent"));
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT 科目 FROM tblSubject"));
    const auto exams = CurrentDb().openRecordSet(QStringLiteral("SELECT 考试名称 FROM tblExamInfo"));
    int failures = 0;
    QRandomGenerator random(quint32(QCoreApplication::applicationPid()));
    for (qint64 n = 0;; ++n) {
        if (n % 16 == 0 && QFile::exists(stop))
            break;
        const qint64 student = students->valueAt(random.bounded(students->RecordCount()), 0).toLongLong();
        const QString subject = subjects->valueAt(random.bounded(subjects->RecordCount()), 0).toString();
        const QString exam = exams->valueAt(random.bounded(exams->RecordCount() - 1), 0).toString();
        try {
            MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), student, subject, exam,
                              QString::number(random.bounded(100)), [] { return true; });
        } catch (const DbError&) {
            ++failures;
        }
    }
    std::printf("%d\n", failures);
    return 0;
}

// Opens the file and records one mark: prints "ok MS" or "failed MS DESCRIPTION".
int newcomer(const QString& file, int index)
{
    QElapsedTimer t;
    t.start();
    try {
        UseDatabaseFile(file);
        MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), index + 1,
                          CurrentDb().queryValue(QStringLiteral("SELECT 科目 FROM tblSubject")).toString(),
                          kNewcomerExam, QStringLiteral("77"), [] { return true; });
        std::printf("ok %lld\n", t.elapsed());
    } catch (const DbError& e) {
        std::printf("failed %lld %s\n", t.elapsed(), qUtf8Printable(DescribeDbError(e).replace('\n', ' ')));
    }
    return 0;
}

int driver(const QStringList& args)
{
    int writers = 7;
    int newcomers = 30;
    QString folder;
    QString server;
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--writers"))
            writers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--newcomers"))
            newcomers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--folder"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--server"))
            server = args[i + 1];
    }
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/veltrane-busyload-XXXXXX")
                                       : folder + QStringLiteral("/veltrane-busyload-XXXXXX"));
    const QString file = server.isEmpty() ? dir.filePath(QStringLiteral("Data.mdb")) : server;
    const QString stop = dir.filePath(QStringLiteral("stop"));
    DemoSchool::create(file, DemoSchool::Scale::Small, DemoSchool::kDefaultSeed, QStringLiteral("x"));
    {
        auto engine = openEngine(DatabaseLocation::fromText(file));
        engine->execute(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES (?)"), { kNewcomerExam });
    }

    const QString self = QCoreApplication::applicationFilePath();
    QList<QProcess*> running;
    for (int i = 0; i < writers; ++i) {
        auto* p = new QProcess;
        p->start(self, { QStringLiteral("--writer"), file, stop });
        running << p;
    }
    QThread::msleep(1000); // every writer at work

    QList<qint64> times;
    int failed = 0;
    QStringList failures;
    QList<int> saved;
    for (int i = 0; i < newcomers; ++i) {
        QProcess p;
        p.start(self, { QStringLiteral("--newcomer"), file, QString::number(i) });
        p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QStringList parts = out.split(QLatin1Char(' '));
        times << parts.value(1).toLongLong();
        if (parts.value(0) == QLatin1String("ok")) {
            saved << i + 1;
        } else {
            ++failed;
            failures << out;
        }
    }
    int writerFailures = 0;
    QFile(stop).open(QIODevice::WriteOnly);
    for (QProcess* p : std::as_const(running)) {
        p->waitForFinished(120000);
        writerFailures += QString::fromUtf8(p->readAllStandardOutput()).trimmed().toInt();
        delete p;
    }

    auto engine = openEngine(DatabaseLocation::fromText(file));
    const auto stored = engine->query(QStringLiteral("SELECT e.StudentID FROM tblExam e JOIN tblExamInfo i ON i.ID = "
                                                     "e.ExamID WHERE i.考试名称 = ? ORDER BY e.StudentID"),
                                      { kNewcomerExam });
    QList<int> inFile;
    for (int r = 0; r < stored->rowCount(); ++r)
        inFile << int(stored->intAt(r, 0));
    const qint64 writes = engine->query(QStringLiteral("SELECT count(*) FROM tblExam"), {})->intAt(0, 0);

    QList<qint64> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("writers %d, newcomers %d\n", writers, newcomers);
    std::printf("newcomers failed: %d of %d\n", failed, newcomers);
    std::printf("newcomer time: median %lld ms, max %lld ms, min %lld ms\n", sorted.value(sorted.size() / 2),
                sorted.value(sorted.size() - 1), sorted.value(0));
    std::printf("each newcomer (ms):");
    for (qint64 t : times)
        std::printf(" %lld", t);
    std::printf("\nwriters' failed marks: %d; marks in the file: %lld\n", writerFailures, writes);
    std::printf("integrity: %s\n", engine->integrityCheck().isEmpty() ? "ok" : "DAMAGED");
    std::printf("newcomers' marks in the file match those reported saved: %s\n", inFile == saved ? "yes" : "NO");
    for (const QString& f : std::as_const(failures))
        std::printf("  %s\n", qUtf8Printable(f));
    return inFile == saved && engine->integrityCheck().isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--writer"))
        return writer(args[1], args[2]);
    if (args.size() == 3 && args[0] == QLatin1String("--newcomer"))
        return newcomer(args[1], args[2].toInt());
    return driver(args);
}
