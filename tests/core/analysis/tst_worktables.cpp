// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "tests/support/FailingVfs.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

using namespace WorkTables;

namespace {

struct Row
{
    QStringList keys; // texts and keys, compared exactly
    QList<QVariant> numbers; // sums and averages

    bool operator<(const Row& o) const { return keys < o.keys; }
};

// The rows of a statement as a sorted multiset.
QList<Row> rowsOf(const QString& sql, int keyColumns)
{
    const auto rs = CurrentDb().openRecordSet(sql, {}, Database::Access::ReadOnly);
    QList<Row> rows;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        Row row;
        for (int c = 0; c < rs->FieldCount(); ++c) {
            if (c < keyColumns)
                row.keys << rs->valueAt(r, c).toString();
            else
                row.numbers << rs->valueAt(r, c);
        }
        rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Sums of the same marks in another order may differ in the last bits when the marks are not
// binary fractions (85.3 is not): for at most a few hundred addends the relative error stays
// far below 1e-12, which is what qFuzzyCompare allows. Exact sums are compared exactly.
bool sameNumber(const QVariant& a, const QVariant& b, bool exact)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const double x = a.toDouble(), y = b.toDouble();
    return x == y || (!exact && qFuzzyCompare(x, y));
}

void compareRows(const QList<Row>& expected, const QList<Row>& actual, bool exact)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(actual[i].keys, expected[i].keys);
        for (int n = 0; n < expected[i].numbers.size(); ++n) {
            if (!sameNumber(expected[i].numbers[n], actual[i].numbers[n], exact))
                QFAIL(qPrintable(QStringLiteral("row %1 (%2): %3 != %4")
                                     .arg(i)
                                     .arg(expected[i].keys.join(QLatin1Char('|')))
                                     .arg(expected[i].numbers[n].toString(), actual[i].numbers[n].toString())));
        }
    }
}

// A school with the awkward parts of real data: several grades and classes, students added
// class by class or all mixed up, missing marks, ties, fractions, a few empty marks, a deleted
// student, class, exam name and subject whose marks stay behind, and marks of unknown keys.
QString generatedSchool(bool studentsByClass, int fractionDivisor, bool duplicateNames, quint32 seed)
{
    QRandomGenerator rnd(seed);
    QStringList sql;
    sql << QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一'), ('初二'), ('初三');")
        << QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班'), ('四班');")
        << QStringLiteral("INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学'), ('英语'), ('物理');")
        << QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末'), ('月考');");
    if (duplicateNames)
        sql << QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES ('期中');") // ID 4
            << QStringLiteral("INSERT INTO tblSubject (科目) VALUES ('语文');"); // ID 5
    const int exams = duplicateNames ? 4 : 3;
    const int subjects = duplicateNames ? 5 : 4;

    struct Student
    {
        int grade, klass;
    };
    QList<Student> students;
    for (int g = 1; g <= 3; ++g)
        for (int c = 1; c <= 4; ++c)
            for (int n = 0; n < 6 + int(rnd.bounded(4)); ++n)
                students << Student { g, c };
    if (!studentsByClass)
        std::shuffle(students.begin(), students.end(), std::mt19937(seed));
    int no = 0;
    for (const auto& s : students)
        sql << QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('%1', '学生%1', %2, %3);")
                   .arg(++no)
                   .arg(s.klass)
                   .arg(s.grade);

    for (int e = 1; e <= exams; ++e)
        for (int j = 1; j <= subjects; ++j)
            for (int st = 1; st <= no; ++st) {
                if (rnd.bounded(10) == 0)
                    continue; // absent
                // Few distinct values, so that ties are common.
                const double mark = double(120 + rnd.bounded(60)) * 2 / fractionDivisor;
                const QString value = rnd.bounded(200) == 0 ? QStringLiteral("NULL") : QString::number(mark, 'g', 17);
                sql << QStringLiteral(
                           "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (%1, %2, %3, %4);")
                           .arg(st)
                           .arg(j)
                           .arg(e)
                           .arg(value);
            }
    // Marks of keys that do not exist (any more).
    sql << QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (9999, 1, 1, 50), (1, 99, "
                          "1, 50), (1, 1, 99, 50);")
        << QStringLiteral("DELETE FROM tblStudent WHERE ID = 5;") // a gap inside a run
        << QStringLiteral("UPDATE tblStudent SET ClassID = 77 WHERE ID = 9;") // a class that was never there
        << QStringLiteral("DELETE FROM tblClass WHERE ID = 4;")
        << QStringLiteral("DELETE FROM tblExamInfo WHERE ID = 3;")
        << QStringLiteral("DELETE FROM tblSubject WHERE ID = 4;");
    return sql.join(QLatin1Char('\n'));
}

// Every row of a table as another program opening the file finds it (a rollback that a failed
// write left behind is completed first), sorted; the test stops when the file is not sound.
QStringList contentsOf(const QString& path, const QString& table)
{
    auto engine = createSqliteEngine();
    engine->open(path);
    const QString damage = engine->integrityCheck();
    if (!damage.isEmpty())
        qFatal("the file is damaged: %s", qPrintable(damage));
    const auto rows = engine->query(QStringLiteral("SELECT * FROM ") + table, {});
    QStringList out;
    for (int r = 0; r < rows->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rows->columnCount(); ++c)
            cells << rows->value(r, c).toString();
        out << cells.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The three working tables and how their rows are compared: the leading columns exactly, the
// others as numbers.
struct Compared
{
    Table table;
    QString rows;
    int keyColumns;
};

const QList<Compared>& comparedTables()
{
    static const QList<Compared> tables {
        { Table::StudentTotals, QStringLiteral("SELECT 考试名称, ID, Mark FROM tblStudentHz"), 2 },
        { Table::ClassSubjects, QStringLiteral("SELECT 考试名称, 科目, ClassID, YearID, Mark, 平均分 FROM tblBjHz"),
          4 },
        { Table::ClassTotals, QStringLiteral("SELECT 考试名称, ClassID, YearID, Mark FROM tblBjZCJ"), 3 },
    };
    return tables;
}

// The rows a full rebuild would give now; the table itself is left as it was.
QList<Row> fullRebuildRows(const Compared& t)
{
    struct Undo
    {
    };
    QList<Row> rows;
    try {
        CurrentDb().transaction([&] {
            Rebuild(CurrentDb(), t.table);
            rows = rowsOf(t.rows, t.keyColumns);
            throw Undo {};
        });
    } catch (const Undo&) {
    }
    return rows;
}

// One change to a school, as a script on another computer would make it (plain statements on
// a connection of their own), and what it should make the refresh of the working tables do.
struct Change
{
    QString sql;
    Refreshed expected;
};

// Changes of every kind, drawn at random: marks added, changed, deleted and moved between
// exams (only those exams' rows are rebuilt); a student moved to another class, an exam renamed,
// a subject or a class deleted (everything); a grade renamed, a phone number changed (nothing:
// the working tables hold neither).
Change randomChange(QRandomGenerator& rnd, int exams, int students, int subjects, int divisor)
{
    const auto mark = [&] { return QString::number(double(120 + rnd.bounded(60)) * 2 / divisor, 'g', 17); };
    const int exam = 1 + int(rnd.bounded(exams));
    const int other = 1 + (exam % exams);
    switch (rnd.bounded(9)) {
    case 0: {
        const QString insert = QStringLiteral(
            "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) SELECT %1, %2, %3, %4 WHERE NOT EXISTS "
            "(SELECT 1 FROM tblExam WHERE StudentID = %1 AND SubjectID = %2 AND ExamID = %3);");
        const int subject = 1 + int(rnd.bounded(subjects));
        return { insert.arg(1 + rnd.bounded(students)).arg(subject).arg(exam).arg(mark())
                     + insert.arg(1 + rnd.bounded(students)).arg(subject).arg(exam).arg(mark()),
                 Refreshed::Exams };
    }
    case 1:
        return { QStringLiteral("UPDATE tblExam SET Mark = %1 WHERE ExamID = %2 AND StudentID % 5 = %3;")
                     .arg(mark())
                     .arg(exam)
                     .arg(rnd.bounded(5)),
                 Refreshed::Exams };
    case 2: {
        // A mark deleted, or given way to 缺考 as the marks path writes it: the student's marks of
        // the exam leave every count and sum.
        const QString absent = rnd.bounded(2)
            ? QStringLiteral("INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) SELECT StudentID, "
                             "SubjectID, ExamID, '缺考' FROM tblExam WHERE ExamID = %1 AND StudentID = %2 "
                             "ON CONFLICT (StudentID, SubjectID, ExamID) DO NOTHING;")
            : QString();
        return { (absent + QStringLiteral("DELETE FROM tblExam WHERE ExamID = %1 AND StudentID = %2;"))
                     .arg(exam)
                     .arg(1 + rnd.bounded(students)),
                 Refreshed::Exams };
    }
    case 3:
        return { QStringLiteral("UPDATE tblExam SET ExamID = %2 WHERE ID = (SELECT e.ID FROM tblExam AS e "
                                "WHERE e.ExamID = %1 AND NOT EXISTS (SELECT 1 FROM tblExam AS f WHERE f.ExamID = %2 "
                                "AND f.StudentID = e.StudentID AND f.SubjectID = e.SubjectID) LIMIT 1);")
                     .arg(exam)
                     .arg(other),
                 Refreshed::Exams };
    case 4:
        return { QStringLiteral("UPDATE tblStudent SET ClassID = %1 WHERE ID = %2;")
                     .arg(1 + rnd.bounded(3))
                     .arg(1 + rnd.bounded(students)),
                 Refreshed::Everything };
    case 5:
        return { QStringLiteral("UPDATE tblExamInfo SET 考试名称 = '改名%1' WHERE ID = %2;")
                     .arg(rnd.bounded(1000))
                     .arg(exam),
                 Refreshed::Everything };
    case 6:
        return { rnd.bounded(2) ? QStringLiteral("DELETE FROM tblSubject WHERE ID = %1;").arg(1 + rnd.bounded(subjects))
                                : QStringLiteral("DELETE FROM tblClass WHERE ID = %1;").arg(1 + rnd.bounded(3)),
                 Refreshed::Everything };
    case 7:
        return { QStringLiteral("UPDATE tblYear SET 年级名称 = '年级%1' WHERE ID = %2;")
                     .arg(rnd.bounded(1000))
                     .arg(1 + rnd.bounded(3)),
                 Refreshed::Current };
    default:
        return { QStringLiteral("UPDATE tblStudent SET 联系电话 = '%1' WHERE ID = %2;")
                     .arg(rnd.bounded(100000))
                     .arg(1 + rnd.bounded(students)),
                 Refreshed::Current };
    }
}

} // namespace

class TestWorkTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FailingVfs::Install(); }

    void setBasedEqualsPerRow_data()
    {
        QTest::addColumn<bool>("byClass");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<bool>("duplicates");
        QTest::addColumn<int>("plan");
        for (int plan : { int(ClassPlan::StudentRuns), int(ClassPlan::Sort), int(ClassPlan::Auto) }) {
            const QString p = QString::number(plan);
            QTest::newRow(qPrintable("by class, halves, plan " + p)) << true << 4 << false << plan;
            QTest::newRow(qPrintable("mixed, halves, plan " + p)) << false << 4 << false << plan;
            QTest::newRow(qPrintable("by class, tenths, plan " + p)) << true << 20 << false << plan;
            QTest::newRow(qPrintable("mixed, tenths, duplicate names, plan " + p)) << false << 20 << true << plan;
            QTest::newRow(qPrintable("by class, halves, duplicate names, plan " + p)) << true << 4 << true << plan;
        }
    }
    void setBasedEqualsPerRow()
    {
        QFETCH(bool, byClass);
        QFETCH(int, divisor);
        QFETCH(bool, duplicates);
        QFETCH(int, plan);
        TestDatabase db(generatedSchool(byClass, divisor, duplicates, 20261222u + quint32(divisor)));
        const bool exact = divisor == 4; // quarters and halves add up exactly in any order
        const ClassPlan classPlan = ClassPlan(plan);

        const QString students = QStringLiteral("SELECT 考试名称, ID, Mark FROM tblStudentHz");
        RebuildStudentTotals(CurrentDb(), Method::PerRow);
        const auto expectedStudents = rowsOf(students, 2);
        RebuildStudentTotals(CurrentDb(), Method::SetBased);
        compareRows(expectedStudents, rowsOf(students, 2), exact);
        QVERIFY(expectedStudents.size() > 100);

        const QString subjects = QStringLiteral("SELECT 考试名称, 科目, ClassID, YearID, Mark, 平均分 FROM tblBjHz");
        RebuildClassSubjects(CurrentDb(), Method::PerRow);
        const auto expectedSubjects = rowsOf(subjects, 4);
        RebuildClassSubjects(CurrentDb(), Method::SetBased, classPlan);
        compareRows(expectedSubjects, rowsOf(subjects, 4), exact);
        QVERIFY(expectedSubjects.size() > 20);

        // The per-row form stores a class and exam once per subject, the set-based form once.
        RebuildClassTotals(CurrentDb(), Method::PerRow);
        const auto expectedTotals
            = rowsOf(QStringLiteral("SELECT DISTINCT 考试名称, ClassID, YearID, Mark FROM tblBjZCJ"), 3);
        const auto expectedListed
            = rowsOf(QStringLiteral("SELECT 年级名称, 班级名称, 考试名称, Mark FROM qryBj总成绩"), 3);
        QVERIFY(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblBjZCJ")).toInt()
                > expectedTotals.size());
        RebuildClassTotals(CurrentDb(), Method::SetBased, classPlan);
        compareRows(expectedTotals, rowsOf(QStringLiteral("SELECT 考试名称, ClassID, YearID, Mark FROM tblBjZCJ"), 3),
                    exact);
        compareRows(expectedListed,
                    rowsOf(QStringLiteral("SELECT 年级名称, 班级名称, 考试名称, Mark FROM qryBj总成绩"), 3), exact);
    }

    // Random changes one after another, each followed by a refresh of the three working tables:
    // after every refresh each table holds exactly what a full rebuild would give, and the
    // refresh did only what the change called for.
    void refreshEqualsFullRebuild_data()
    {
        QTest::addColumn<bool>("byClass");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<bool>("duplicates");
        QTest::newRow("by class, halves") << true << 4 << false;
        QTest::newRow("mixed, halves, duplicate names") << false << 4 << true;
        QTest::newRow("by class, tenths, duplicate names") << true << 20 << true;
    }
    void refreshEqualsFullRebuild()
    {
        QFETCH(bool, byClass);
        QFETCH(int, divisor);
        QFETCH(bool, duplicates);
        const quint32 seed = 20261224u + quint32(divisor) + (duplicates ? 7u : 0u);
        // Six more exams with marks, so that one or two exams are a small part of the school.
        QString sql = generatedSchool(byClass, divisor, duplicates, seed);
        for (int e = 0; e < 6; ++e)
            sql += QStringLiteral(
                       "\nINSERT INTO tblExamInfo (考试名称) VALUES ('单元%1');"
                       "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) "
                       "SELECT StudentID, SubjectID, (SELECT MAX(ID) FROM tblExamInfo), Mark + %2 FROM tblExam "
                       "WHERE ExamID = 1;")
                       .arg(e)
                       .arg(e % 2 ? QStringLiteral("0.5") : QStringLiteral("1"));
        TestDatabase db(sql);
        const int exams = CurrentDb().queryValue(QStringLiteral("SELECT MAX(ID) FROM tblExamInfo")).toInt();
        const int students = CurrentDb().queryValue(QStringLiteral("SELECT MAX(ID) FROM tblStudent")).toInt();
        const int subjects = CurrentDb().queryValue(QStringLiteral("SELECT MAX(ID) FROM tblSubject")).toInt();
        // Exactly, tenths too: a refresh adds up one exam's marks in the order the full rebuild does.
        const bool exact = true;
        for (const Compared& t : comparedTables())
            QCOMPARE(Refresh(CurrentDb(), t.table), Refreshed::Everything); // never built with a stamp
        for (const Compared& t : comparedTables())
            QCOMPARE(Refresh(CurrentDb(), t.table), Refreshed::Current);

        QRandomGenerator rnd(seed);
        QSet<int> seen;
        for (int round = 0; round < 40; ++round) {
            const Change change = randomChange(rnd, exams, students, subjects, divisor);
            db.exec(change.sql);
            seen << int(change.expected);
            for (const Compared& t : comparedTables()) {
                const QString context
                    = QStringLiteral("round %1, %2: %3").arg(round).arg(TableName(t.table), change.sql);
                const Refreshed done = Refresh(CurrentDb(), t.table);
                // A change that changed no row (an update that found nothing) asks for nothing.
                QVERIFY2(done == change.expected || done == Refreshed::Current, qPrintable(context));
                const QList<Row> refreshed = rowsOf(t.rows, t.keyColumns);
                compareRows(fullRebuildRows(t), refreshed, exact);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(context));
                QCOMPARE(Refresh(CurrentDb(), t.table), Refreshed::Current);
            }
        }
        QCOMPARE(seen.size(), 3); // every kind of change came up
    }

    // A refresh rebuilds no more than the change calls for: rows the rebuilds would never make
    // (put there by hand) stay through a refresh of another exam's rows, and go with a full one.
    void refreshTouchesOnlyWhatChanged()
    {
        TestDatabase db(generatedSchool(true, 4, false, 5));
        const QString marker = QStringLiteral("INSERT INTO tblStudentHz VALUES ('旧', 1, 1); "
                                              "INSERT INTO tblBjHz VALUES ('旧', '语文', 1, 1, 1, 1); "
                                              "INSERT INTO tblBjZCJ VALUES ('旧', 1, 1, 1);");
        const auto markers = [] {
            int n = 0;
            for (const Compared& t : comparedTables())
                n += CurrentDb()
                         .queryValue(
                             QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 考试名称 = '旧'").arg(TableName(t.table)))
                         .toInt();
            return n;
        };
        const auto refreshAll = [](Refreshed expected) {
            for (const Compared& t : comparedTables())
                QCOMPARE(Refresh(CurrentDb(), t.table), expected);
        };
        refreshAll(Refreshed::Everything);
        db.exec(marker);
        refreshAll(Refreshed::Current);
        db.exec(QStringLiteral("UPDATE tblExam SET Mark = Mark + 0.5 WHERE ExamID = 2"));
        refreshAll(Refreshed::Exams);
        QCOMPARE(markers(), 3);
        db.exec(QStringLiteral("UPDATE tblStudent SET YearID = 2 WHERE ID = 1"));
        refreshAll(Refreshed::Everything);
        QCOMPARE(markers(), 0);
    }

    void autoPlanFollowsTheStudents()
    {
        {
            TestDatabase db(generatedSchool(true, 4, false, 1));
            QCOMPARE(ChosenPlan(CurrentDb()), ClassPlan::Sort); // runs of 6 to 9 students
        }
        QStringList sql { QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');"),
                          QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班');") };
        for (int i = 0; i < 64; ++i)
            sql << QStringLiteral("INSERT INTO tblStudent (学号, ClassID, YearID) VALUES ('%1', %2, 1);")
                       .arg(i)
                       .arg(i < 32 ? 1 : 2);
        TestDatabase db(sql.join(QLatin1Char('\n')));
        QCOMPARE(ChosenPlan(CurrentDb()), ClassPlan::StudentRuns);
        db.exec(QStringLiteral("UPDATE tblStudent SET ClassID = 3 - ClassID WHERE ID % 2 = 0"));
        QCOMPARE(ChosenPlan(CurrentDb()), ClassPlan::Sort);
    }

    // The sums of the class rebuild, from the examples of the analysis windows.
    void classSumsOfTheExamples_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("averageText");
        QTest::newRow("90 85 80") << "90,85,80" << 255.0 << "85";
        QTest::newRow("90 86 80") << "90,86,80" << 256.0 << "85.3333333333333";
    }
    void classSumsOfTheExamples()
    {
        QFETCH(QString, marks);
        QFETCH(double, total);
        QFETCH(QString, averageText);
        QStringList sql { QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');"),
                          QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班');"),
                          QStringLiteral("INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');"),
                          QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES ('期中');") };
        const QStringList list = marks.split(QLatin1Char(','));
        for (int i = 0; i < list.size(); ++i)
            sql << QStringLiteral("INSERT INTO tblStudent (学号, ClassID, YearID) VALUES ('%1', 1, 1);").arg(i)
                << QStringLiteral(
                       "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (%1, 1, 1, %2), (%1, 2, 1, 1);")
                       .arg(i + 1)
                       .arg(list[i]);
        TestDatabase db(sql.join(QLatin1Char('\n')));
        for (ClassPlan plan : { ClassPlan::StudentRuns, ClassPlan::Sort }) {
            RebuildClassSubjects(CurrentDb(), Method::SetBased, plan);
            const auto rs
                = CurrentDb().openRecordSet(QStringLiteral("SELECT Mark, 平均分 FROM tblBjHz WHERE 科目 = '语文'"));
            QCOMPARE(rs->RecordCount(), 1);
            QCOMPARE(rs->Fields(0).toDouble(), total);
            QCOMPARE(QString::number(rs->Fields(1).toDouble(), 'g', 15), averageText);
            RebuildClassTotals(CurrentDb(), Method::SetBased, plan);
            QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT Mark FROM tblBjZCJ")).toDouble(),
                     total + list.size());
        }
    }

    void emptyDatabaseLeavesEmptyTables()
    {
        TestDatabase db;
        db.exec(QStringLiteral(
            "INSERT INTO tblStudentHz VALUES ('旧', 1, 1); INSERT INTO tblBjZCJ VALUES ('旧', 1, 1, 1);"));
        RebuildStudentTotals(CurrentDb());
        RebuildClassSubjects(CurrentDb());
        RebuildClassTotals(CurrentDb());
        for (const char* table : { "tblStudentHz", "tblBjHz", "tblBjZCJ" })
            QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(), 0);
    }

    // The disk fills up during a rebuild: at its first write, then at its second, and so on
    // through all of them; on a disk that stays full and on one where the space comes back at
    // once. The file stays sound and holds the table's old rows or all of its new ones, never a
    // part: the old ones when the rebuild reported the failure, the new ones when it did not.
    void fullDiskDuringARebuild_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("oneExam");
        for (const char* table : { "tblStudentHz", "tblBjHz", "tblBjZCJ" }) {
            QTest::addRow("%s, disk stays full", table) << QString::fromLatin1(table) << true << false;
            QTest::addRow("%s, space comes back", table) << QString::fromLatin1(table) << false << false;
            QTest::addRow("%s, one exam's rows, disk stays full", table) << QString::fromLatin1(table) << true << true;
        }
    }
    void fullDiskDuringARebuild()
    {
        VELTRANE_FILE_ENGINE_ONLY("the file's own write points, through a failing file layer");
        QFETCH(QString, table);
        QFETCH(bool, persistent);
        QFETCH(bool, oneExam);
        Table which = Table::ClassTotals;
        for (const Compared& t : comparedTables())
            which = TableName(t.table) == table ? t.table : which;
        const auto rebuild = [which, oneExam] {
            if (oneExam)
                QCOMPARE(Refresh(CurrentDb(), which), Refreshed::Exams);
            else
                Rebuild(CurrentDb(), which);
        };
        // Working tables of an earlier day, and marks changed since, so that old and new rows
        // differ: all over the school, or in one exam for the refresh of that exam's rows.
        TestDatabase db(generatedSchool(true, 4, false, 11));
        Rebuild(CurrentDb(), which);
        db.exec(oneExam ? QStringLiteral("UPDATE tblExam SET Mark = Mark + 1 WHERE ExamID = 2 AND ID % 3 = 0; "
                                         "DELETE FROM tblExam WHERE ExamID = 2 AND ID % 7 = 0;")
                        : QStringLiteral("UPDATE tblExam SET Mark = Mark + 1 WHERE ID % 3 = 0; "
                                         "DELETE FROM tblExam WHERE ID % 7 = 0;"));
        CloseDatabase();
        const QString earlier = db.folder() + QStringLiteral("earlier.mdb");
        QVERIFY(QFile::copy(db.path(), earlier));
        const QStringList oldRows = contentsOf(earlier, table);
        UseDatabaseFile(db.path());
        rebuild();
        CloseDatabase();
        const QStringList newRows = contentsOf(db.path(), table);
        QVERIFY(oldRows != newRows);

        for (int n = 1;; ++n) {
            QVERIFY2(n <= 1000, "the rebuild never got past its write points");
            QVERIFY(QFile::remove(db.path()));
            QVERIFY(QFile::copy(earlier, db.path()));
            UseDatabaseFile(db.path());
            FailingVfs::FailAt(n, persistent);
            std::optional<DbError> error;
            try {
                rebuild();
            } catch (const DbError& e) {
                error = e;
            }
            const bool failed = FailingVfs::Failed();
            FailingVfs::Disarm();
            CloseDatabase();
            const QString context
                = QStringLiteral("write point %1: %2").arg(n).arg(error ? error->message() : "no error");
            if (error) {
                QVERIFY2(!error->message().isEmpty(), qPrintable(context));
                QVERIFY2(contentsOf(db.path(), table) == oldRows, qPrintable(context));
            } else {
                QVERIFY2(contentsOf(db.path(), table) == newRows, qPrintable(context));
            }
            if (!failed) {
                QVERIFY2(!error, qPrintable(context));
                break;
            }
        }
    }

    // A rebuild that fails leaves the old rows: readers never see a half-filled table.
    void failedRebuildKeepsTheOldRows()
    {
        TestDatabase db(generatedSchool(true, 4, false, 3));
        RebuildStudentTotals(CurrentDb());
        const int before = CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudentHz")).toInt();
        QVERIFY(before > 0);
        // A rule that refuses the rebuild's insert halfway through its rows.
        db.exec(TestEngines::refusingTrigger(QStringLiteral("refuse"), QStringLiteral("INSERT"),
                                             QStringLiteral("tblStudentHz"), QStringLiteral("refused"),
                                             QStringLiteral("ID"), 20));
        CloseDatabase();
        UseDatabase(db.location());
        QVERIFY_THROWS_EXCEPTION(DbError, RebuildStudentTotals(CurrentDb()));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudentHz")).toInt(), before);
    }
};

QTEST_GUILESS_MAIN(TestWorkTables)
#include "tst_worktables.moc"
