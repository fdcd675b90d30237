// SPDX-License-Identifier: GPL-3.0-or-later
// A database server that is switched off and on again while a computer goes on recording marks
// (a private server of this test, so that the run's other tests go on undisturbed): every
// failure says what happened in the server's words, the next save connects again, and every
// mark reported saved is there afterwards.

#include "core/app/ChangeContext.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/db/postgres/PostgresEngine.h"
#include "core/marks/MarkEntry.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kMarks = 400;
const QString kScript = QStringLiteral(VELTRANE_PG_SERVER);

// Records marks one after another, a little apart, as a user at the score-entry window would:
// one line per mark, "saved N" or "failed N WORDS".
int recordMarks(const QString& location)
{
    UseDatabase(DatabaseLocation::fromText(location));
    for (int i = 0; i < kMarks; ++i) {
        try {
            MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), i + 1, QStringLiteral("语文"), QStringLiteral("期中"),
                              QString::number(i % 100), [] { return true; });
            std::printf("saved %d\n", i);
        } catch (const DbError& e) {
            std::printf("failed %d %s\n", i, qUtf8Printable(DescribeDbError(e).replace(QLatin1Char('\n'), u' ')));
        }
        std::fflush(stdout);
        QThread::msleep(10);
    }
    return 0;
}

bool runScript(const QString& action, const QString& info)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(kScript, { action, info });
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

class TestServerRestart : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_info;

private slots:
    void initTestCase()
    {
        m_info = m_dir.filePath(QStringLiteral("server.info"));
        QVERIFY2(runScript(QStringLiteral("start"), m_info), "the private server did not start");
    }
    void cleanupTestCase() { runScript(QStringLiteral("stop"), m_info); }

    void noMarkReportedSavedIsLost()
    {
        QFile info(m_info);
        QVERIFY(info.open(QIODevice::ReadOnly));
        const QString server = QString::fromUtf8(info.readLine()).trimmed();
        auto admin = createPostgresEngine();
        admin->open(server);
        admin->executeScript(QStringLiteral("CREATE DATABASE school TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'"));
        admin.reset();
        const QString location
            = QString(server).replace(QStringLiteral(":///postgres?"), QStringLiteral(":///school?"));
        QStringList students;
        for (int i = 1; i <= kMarks; ++i)
            students << QStringLiteral("('%1', 1, 1)").arg(i);
        Schema::createDatabase(location, [&](Engine& e) {
            e.executeScript(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');"
                                           "INSERT INTO tblClass (班级名称) VALUES ('一班');"
                                           "INSERT INTO tblSubject (科目) VALUES ('语文');"
                                           "INSERT INTO tblExamInfo (考试名称) VALUES ('期中');"
                                           "INSERT INTO tblStudent (学号, ClassID, YearID) VALUES %1;")
                                .arg(students.join(u',')));
        });

        QProcess computer;
        computer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        computer.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--record"), location });
        QStringList lines;
        const auto readSome = [&] {
            computer.waitForReadyRead(1000);
            while (computer.canReadLine())
                lines << QString::fromUtf8(computer.readLine()).trimmed();
        };
        while (lines.size() < 50 && computer.state() != QProcess::NotRunning)
            readSome();
        QVERIFY2(runScript(QStringLiteral("restart"), m_info), "the server did not start again");
        while (computer.state() != QProcess::NotRunning || computer.canReadLine())
            readSome();
        QCOMPARE(computer.exitCode(), 0);
        QCOMPARE(lines.size(), kMarks);

        QList<int> saved;
        QStringList failures;
        int lastFailure = -1;
        for (const QString& line : std::as_const(lines)) {
            const QStringList parts = line.split(u' ');
            if (parts[0] == QLatin1String("saved")) {
                saved << parts[1].toInt();
            } else {
                failures << line;
                lastFailure = parts[1].toInt();
            }
        }
        QVERIFY2(!failures.isEmpty(), "the restart went unnoticed");
        // The server's own words, after what the program makes of them.
        static const QRegularExpression serverWords(
            QStringLiteral("terminat|server closed the connection|Connection refused|No such file|shutting down|"
                           "starting up|recovery"));
        for (const QString& f : std::as_const(failures))
            QVERIFY2(f.contains(serverWords), qPrintable(f));
        QVERIFY2(saved.last() > lastFailure, "saving did not come back after the restart");

        auto e = createPostgresEngine();
        e->open(location);
        const auto rows = e->query(QStringLiteral("SELECT StudentID - 1 FROM tblExam ORDER BY StudentID"), {});
        QList<int> stored;
        for (int r = 0; r < rows->rowCount(); ++r)
            stored << int(rows->intAt(r, 0));
        // Every mark reported saved is there; one whose save failed may be there too (its commit
        // reached the server, the answer did not), never the other way round.
        for (int s : std::as_const(saved))
            QVERIFY2(stored.contains(s), qPrintable(QString::number(s)));
        QVERIFY(stored.size() <= kMarks);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--record") == 0)
        return recordMarks(QString::fromLocal8Bit(argv[2]));
    TestServerRestart t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_serverrestart.moc"
