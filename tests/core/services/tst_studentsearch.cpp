// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/services/StudentSearch.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

using By = StudentSearch::By;
using Refusal = ServiceResult::Refusal;

// Checks the student searches by what they return and by what they leave alone. find reports
// through a ServiceResult and hands its rows out through a pointer, which a refused search must
// not touch, so a window can keep showing its earlier list. The tests use the five students of the
// small school: 1001 to 1004 in 初一 and 2001 in 初二, with 1004 the only one in 二班.
class TestStudentSearch : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Column 1 holds the 学号. A null record set gives an empty list instead of a crash.
    static QStringList numbers(const RecordSetPtr& rs)
    {
        QStringList out;
        for (int i = 0; rs && i < rs->RecordCount(); ++i)
            out << rs->textAt(i, 1);
        return out;
    }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    // A text longer than a search takes never reaches the engine (whose pattern matcher gives
    // up on 100,000 characters); the longest one allowed is searched for.
    void longTextsAreRefusedBeforeTheEngine()
    {
        RecordSetPtr rows = StudentSearch::all(CurrentDb());
        const RecordSetPtr before = rows;
        for (By by : { By::Number, By::Name }) {
            // 51 is the first length over the limit of 50, and 100,000 is one the engine could not
            // handle.
            for (int length : { 51, 100000 }) {
                const ServiceResult r
                    = StudentSearch::find(CurrentDb(), { std::nullopt, by, QString(length, u'%') }, &rows);
                QCOMPARE(r.refusal(), Refusal::TooLong);
                QCOMPARE(r.message(),
                         QStringLiteral("查找的内容最多 50 个字符，您输入了 %1 个，请改短一些。").arg(length));
                // Compares the pointers, not the contents: after a refusal the caller still holds
                // the very same record set.
                QCOMPARE(rows, before);
            }
        }
        QVERIFY(StudentSearch::find(CurrentDb(), { std::nullopt, By::Number, QString(50, u'%') }, &rows).ok());
        // Fifty % signs match all five students, so the text did reach the engine and was taken as
        // a pattern.
        QCOMPARE(numbers(rows).size(), 5);
        // The class filter ignores the text, however long.
        QVERIFY(
            StudentSearch::find(CurrentDb(), { QStringLiteral("二班"), By::ClassOnly, QString(100000, u'x') }, &rows)
                .ok());
        QCOMPARE(numbers(rows), QStringList { "1004" });
    }

    // What the score and trend windows read of the students: each with the names of the grade
    // and class, and a student's key by the whole 学号.
    void classesAndKeys()
    {
        const RecordSetPtr rows = StudentSearch::allWithClasses(CurrentDb());
        QCOMPARE(rows->RecordCount(), 5);
        const auto text = [&](int row, const QString& column) { return rows->textAt(row, rows->FieldIndex(column)); };
        QCOMPARE(text(3, QStringLiteral("学号")), QStringLiteral("1004"));
        QCOMPARE(text(3, QStringLiteral("年级名称")) + text(3, QStringLiteral("班级名称")), QStringLiteral("初一二班"));
        QCOMPARE(text(4, QStringLiteral("年级名称")) + text(4, QStringLiteral("班级名称")), QStringLiteral("初二一班"));

        QCOMPARE(StudentSearch::keyOfNumber(CurrentDb(), QStringLiteral("1004")), std::optional<qint64>(4));
        // "100" begins four of the numbers and would find them in a search by part of the number.
        // A key needs the whole number, so nothing is returned.
        QCOMPARE(StudentSearch::keyOfNumber(CurrentDb(), QStringLiteral("100")), std::nullopt);
        QCOMPARE(StudentSearch::keyOfNumber(CurrentDb(), QStringLiteral("9999")), std::nullopt);
    }

    void ageMustBeANumber()
    {
        RecordSetPtr rows;
        const ServiceResult r
            = StudentSearch::find(CurrentDb(), { std::nullopt, By::Age, QStringLiteral("十三") }, &rows);
        QCOMPARE(r.refusal(), Refusal::NotANumber);
        // The pointer was null before the call and stays null, so a refused search does not hand
        // out an empty record set either.
        QVERIFY(!rows);
        QVERIFY(
            StudentSearch::find(CurrentDb(), { QStringLiteral("一班"), By::Age, QStringLiteral("13") }, &rows).ok());
        // Class and age apply together: four of the five students are in a 一班, and the age of 13
        // leaves two of them.
        QCOMPARE(numbers(rows), (QStringList { "1001", "1002" }));
    }
};

QTEST_MAIN(TestStudentSearch)
#include "tst_studentsearch.moc"
