// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/PerRowSums.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/db/DbError.h"
#include "core/services/NameListService.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

// Checks name-to-key lookups and per-row mark sums against a small seeded school. The test
// functions reach the data through CurrentDb(), while m_db owns the database behind it and runs
// the extra SQL. Qt Test calls init and cleanup around every test function and every data row, so
// inserts and deletes made by one case never reach the next.
class TestHelpers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void nameListLookups()
    {
        using NameLists::List;
        QCOMPARE(NameLists::keyOf(CurrentDb(), List::Class, QStringLiteral("二班")), std::optional<qint64>(2));
        m_db->exec(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('Grade7 A')"));
        // The stored name is "Grade7 A", so a match here needs a lookup that ignores ASCII case.
        // Key 3 follows the two seeded classes.
        QCOMPARE(NameLists::keyOf(CurrentDb(), List::Class, QStringLiteral("GRADE7 a")), std::optional<qint64>(3));
        QCOMPARE(NameLists::nameOf(CurrentDb(), List::Year, 2), QStringLiteral("初二"));
        QVERIFY(NameLists::hasKey(CurrentDb(), List::Year, 2));
        QVERIFY(!NameLists::hasKey(CurrentDb(), List::Year, 99));
        // The values bind to the question marks in order: student 2, subject 2, exam 1.
        QCOMPARE(CurrentDb()
                     .queryValue(
                         QStringLiteral("SELECT ID FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
                         { 2, 2, 1 })
                     .toInt(),
                 7);
        QVERIFY(!NameLists::keyOf(CurrentDb(), List::Class, QStringLiteral("三班")));
        // A null name gives an empty optional, just like an unknown one, rather than an error.
        QVERIFY(!NameLists::keyOf(CurrentDb(), List::Class, QString()));
        // A value that looks like SQL is just a value.
        QVERIFY(!NameLists::keyOf(CurrentDb(), List::Class, QStringLiteral("' OR 1=1 --")));
    }

    void classNames()
    {
        // The list comparison is sensitive to order, so this pins the sequence of the names as
        // well as their content.
        QCOMPARE(NameLists::names(CurrentDb(), NameLists::List::Class), (QStringList { "一班", "二班" }));
        m_db->exec(QStringLiteral("DELETE FROM tblClass"));
        QCOMPARE(NameLists::names(CurrentDb(), NameLists::List::Class), QStringList());
    }

    void sums_data()
    {
        QTest::addColumn<QString>("marks"); // of class 1, grade 1, exam 期中, subject 语文
        QTest::addColumn<QVariant>("total");
        QTest::addColumn<QVariant>("average");
        QTest::newRow("three marks") << "90,85,80" << QVariant(255.0) << QVariant(85.0);
        QTest::newRow("two marks") << "80,85" << QVariant(165.0) << QVariant(82.5);
        QTest::newRow("a third") << "90,86,80" << QVariant(256.0) << QVariant(256.0 / 3);
        // Without marks both results must be null, not 0.
        QTest::newRow("no marks") << "" << QVariant() << QVariant();
    }
    void sums()
    {
        QFETCH(QString, marks);
        QFETCH(QVariant, total);
        QFETCH(QVariant, average);
        // Clears only the marks this case replaces; other subjects and exams keep theirs, so a sum
        // that ignored its filters would show up.
        CurrentDb().execute(
            QStringLiteral("DELETE FROM tblExam WHERE ExamID = 1 AND SubjectID = 1 AND StudentID IN (1, 2, 3)"));
        // Splitting an empty text would otherwise yield one empty part, which converts to 0 and
        // would store a mark in the "no marks" case.
        const QStringList list = marks.split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Student i + 1 gets mark i. With "80,85" student 3 has none, and the average divides by
        // two: 165 / 2 = 82.5.
        for (int i = 0; i < list.size(); ++i)
            CurrentDb().execute(
                QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (?, 1, 1, ?)"),
                { i + 1, list[i].toDouble() });
        const QVariant t = ClassSubjectTotal(CurrentDb(), 1, 1, QStringLiteral("期中"), QStringLiteral("语文"));
        const QVariant a = ClassSubjectAverage(CurrentDb(), 1, 1, QStringLiteral("期中"), QStringLiteral("语文"));
        // Nullness is compared first because a null QVariant converts to 0.0, which would hide a
        // missing sum.
        QCOMPARE(t.isNull(), total.isNull());
        QCOMPARE(a.isNull(), average.isNull());
        if (!total.isNull()) {
            QCOMPARE(t.toDouble(), total.toDouble());
            QCOMPARE(a.toDouble(), average.toDouble());
        }
    }

    void totalsOverStudentsAndClasses()
    {
        QCOMPARE(StudentExamTotal(CurrentDb(), 2, QStringLiteral("期中")).toDouble(), 180.5);
        // No matching marks gives null, and so does an unknown student key, as the next check
        // shows.
        QVERIFY(StudentExamTotal(CurrentDb(), 4, QStringLiteral("期末")).isNull());
        QVERIFY(StudentExamTotal(CurrentDb(), 99, QStringLiteral("期中")).isNull());
        // The six marks span more than one subject and add up to 485.5.
        QCOMPARE(ClassExamTotal(CurrentDb(), 1, 1, QStringLiteral("期中")).toDouble(), 90 + 85 + 80 + 60 + 95.5 + 75);
        QCOMPARE(ClassExamTotal(CurrentDb(), 2, 1, QStringLiteral("期中")).toDouble(), 85.5);
        QVERIFY(ClassExamTotal(CurrentDb(), 2, 2, QStringLiteral("期中")).isNull());
    }
};

QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_lookupsandsums.moc"
