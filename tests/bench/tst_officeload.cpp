// SPDX-License-Identifier: GPL-3.0-or-later
// Many office computers at once on one school, each a process doing an office's mix (imports of
// one exam's marks, analyses, statistics, the record): no action fails, whatever the others do,
// and what they leave holds the school's rules.

#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/school/DemoSchool.h"
#include "tests/support/TestEngines.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

class TestOfficeLoad : public QObject
{
    Q_OBJECT

    ScratchDatabase m_db;

    qint64 count(const QString& sql)
    {
        return CurrentDb().queryValue(sql, { QStringLiteral("五十台电脑的联考") }).toLongLong();
    }

private slots:
    void noActionFailsAndEveryMarkIsStoredOnceWithItsRecord()
    {
        DemoSchool::create(m_db.location(), DemoSchool::Scale::Small, 7, Passwords::hash(QStringLiteral("pw")));
        constexpr int kClients = 16;
        constexpr int kRounds = 3;
        QProcess load;
        load.setProcessChannelMode(QProcess::MergedChannels);
        load.start(QStringLiteral(VELTRANE_OFFICELOAD),
                   { m_db.location(), QStringLiteral("--clients"), QString::number(kClients),
                     QStringLiteral("--rounds"), QString::number(kRounds) });
        QVERIFY(load.waitForFinished(240000));
        const QString said = QString::fromUtf8(load.readAll());
        QVERIFY2(load.exitStatus() == QProcess::NormalExit && load.exitCode() == 0, qPrintable(said));
        const auto failed = QRegularExpression(QStringLiteral("failed: (\\d+) of (\\d+)")).match(said);
        QVERIFY2(failed.hasMatch(), qPrintable(said));
        QVERIFY2(failed.captured(1) == QLatin1String("0"), qPrintable(said));
        QCOMPARE(failed.captured(2).toInt(), kClients * kRounds);

        UseDatabase(DatabaseLocation::fromText(m_db.location()));
        const QString exam = QStringLiteral(" FROM tblExam AS e JOIN tblExamInfo AS x ON x.ID = e.ExamID "
                                            "WHERE x.考试名称 = ?");
        const qint64 marks = count(QStringLiteral("SELECT COUNT(*)") + exam);
        QVERIFY(marks > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT e.StudentID, e.SubjectID") + exam
                       + QStringLiteral(") AS places")),
                 marks);
        // Each stored mark is the new mark of the last change recorded at its place.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*)") + exam
                       + QStringLiteral(" AND e.Mark IS DISTINCT FROM (SELECT l.新成绩 FROM tblMarkLog AS l WHERE "
                                        "l.StudentID = e.StudentID AND l.SubjectID = e.SubjectID AND l.ExamID = "
                                        "e.ExamID ORDER BY l.ID DESC LIMIT 1)")),
                 0);
        CloseDatabase();
    }
};

QTEST_GUILESS_MAIN(TestOfficeLoad)
#include "tst_officeload.moc"
