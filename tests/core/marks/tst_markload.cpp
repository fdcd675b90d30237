// SPDX-License-Identifier: GPL-3.0-or-later
// Many office computers recording marks into one database at once, each a process of this
// test: every mark reported saved is there exactly once, none is half-written, and a computer
// that dies in the middle of a save leaves nothing of it behind.

#include "core/app/ChangeContext.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/marks/MarkEntry.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <thread>

namespace {

constexpr int kClients = 8;
constexpr int kMarksEach = 500;
constexpr int kSubjects = 10;
constexpr int kStudentsEach = kMarksEach / kSubjects;

QString subjectName(int s)
{
    return QStringLiteral("科目%1").arg(s);
}

// A school with a student for every mark the clients record, all in one exam: the whole office
// entering the same exam is what makes them meet.
QString schoolSql()
{
    QString sql = QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');"
                                 "INSERT INTO tblClass (班级名称) VALUES ('一班');"
                                 "INSERT INTO tblExamInfo (考试名称) VALUES ('期中');");
    for (int s = 0; s < kSubjects; ++s)
        sql += QStringLiteral("INSERT INTO tblSubject (科目) VALUES ('%1');").arg(subjectName(s));
    QStringList students;
    for (int i = 1; i <= kClients * kStudentsEach; ++i)
        students << QStringLiteral("('%1', '学生%1', 1, 1)").arg(i);
    sql += QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES %1;").arg(students.join(u','));
    return sql;
}

double markOf(int student, int subject)
{
    return (student * 7 + subject * 13) % 100 + (subject % 2 ? 0.5 : 0);
}

// A computer entering its share of the marks one by one, as the score-entry window does:
// prints how many saves failed and the first failure's words.
int recordMarks(const QString& location, int client)
{
    UseDatabase(DatabaseLocation::fromText(location));
    int failed = 0;
    QString first;
    for (int i = 0; i < kStudentsEach; ++i) {
        const int student = client * kStudentsEach + i + 1;
        for (int s = 0; s < kSubjects; ++s) {
            try {
                const auto outcome = MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), student, subjectName(s),
                                                       QStringLiteral("期中"), QString::number(markOf(student, s)),
                                                       [] { return true; });
                if (outcome != MarkEntry::Outcome::Inserted)
                    throw DbError(DbError::Kind::Other, QStringLiteral("outcome %1").arg(int(outcome)));
            } catch (const DbError& e) {
                if (failed++ == 0)
                    first = e.message();
            }
        }
    }
    std::printf("failed %d %s\n", failed, qUtf8Printable(first));
    return 0;
}

// A computer in the middle of a save of several rows, when it is switched off.
int dieInTheMiddle(const QString& location)
{
    UseDatabase(DatabaseLocation::fromText(location));
    CurrentDb().transaction([] {
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 50)"));
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (2, 1, 1, 60)"));
        std::printf("inside\n");
        std::fflush(stdout);
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    });
    return 0;
}

} // namespace

class TestMarkLoad : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    qint64 scalar(const QString& sql) { return openEngine(m_db->location())->query(sql, {})->intAt(0, 0); }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(schoolSql()); }
    void cleanup() { m_db.reset(); }

    void eightComputersRecordFiveHundredMarksEach()
    {
        CloseDatabase();
        QList<QProcess*> clients;
        for (int c = 0; c < kClients; ++c) {
            auto* p = new QProcess(this);
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(),
                     { QStringLiteral("--record"), m_db->path(), QString::number(c) });
            clients << p;
        }
        for (QProcess* p : std::as_const(clients)) {
            QVERIFY(p->waitForFinished(240000));
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
            const QString said = QString::fromUtf8(p->readAllStandardOutput()).trimmed();
            QVERIFY2(said.startsWith(QLatin1String("failed 0")), qPrintable(said));
        }
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tblExam")), kClients * kMarksEach);
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT StudentID, SubjectID FROM tblExam) AS d")),
            kClients * kMarksEach);
        double expected = 0;
        for (int student = 1; student <= kClients * kStudentsEach; ++student) {
            for (int s = 0; s < kSubjects; ++s)
                expected += markOf(student, s);
        }
        QCOMPARE(
            openEngine(m_db->location())->query(QStringLiteral("SELECT SUM(Mark) FROM tblExam"), {})->numberAt(0, 0),
            expected);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), kClients * kMarksEach);
    }

    void aComputerSwitchedOffMidSaveLeavesNothingOfIt()
    {
        CloseDatabase();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--die"), m_db->path() });
        QVERIFY(p.waitForReadyRead(60000));
        QCOMPARE(p.readLine().trimmed(), QByteArray("inside"));
        p.kill();
        QVERIFY(p.waitForFinished(10000));

        // Another computer finds nothing of the save and may write at once.
        UseDatabase(m_db->location());
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(), 0);
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 70)"));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT Mark FROM tblExam")).toDouble(), 70.0);
        QCOMPARE(CurrentDb().engine().integrityCheck(), QString());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--record") == 0)
        return recordMarks(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--die") == 0)
        return dieInTheMiddle(QString::fromLocal8Bit(argv[2]));
    TestMarkLoad t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_markload.moc"
