// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkLog.h"
#include "core/marks/MarkWriter.h"
#include "core/services/StudentService.h"
#include "tests/support/FailingVfs.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QRegularExpression>
#include <QTest>

#include <functional>
#include <memory>

// Saves and deletes marks in a small test school and checks that tblMarkLog tells the same story
// as the marks themselves. Most tests go through record(), which saves as kOffice, then turn the
// table into text with records() and compare it with expected rows; asRecorded() first adapts
// those rows to engines that write the record themselves. The tests share the current database,
// built by init() and dropped by cleanup(), and the failing file layer, which is installed before
// the first database and disarmed after each test. Other tests cover failed and racing saves, the
// ban on altering the record, and the filters of MarkLog::Read.
Q_DECLARE_METATYPE(MarkLog::Filter)
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// These three texts come back at the end of a row in records() as 教务王老师@office-pc-2 成绩录入, so the
// expected rows below must spell them the same way.
const ChangeContext kOffice { QStringLiteral("教务王老师"), QStringLiteral("office-pc-2"), QStringLiteral("成绩录入") };

// Fit for COUNT and for whole marks such as 90 or 99, not for a mark with a fraction. A null reads
// as 0.
int count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toInt();
}

// Every row of the record, oldest first, as "学号 考试 科目 原成绩→新成绩 用户@计算机 来源"; a state
// (原状态, 新状态) where the row has one.
QStringList records()
{
    // The numbers passed to textAt() below are places in this column list: 3 and 4 are the marks,
    // 8 and 9 the states. A column added in the middle shifts them.
    const auto rs = CurrentDb().openRecordSet(QStringLiteral(
        "SELECT 学号, 考试名称, 科目, 原成绩, 新成绩, 用户, 计算机, 来源, 原状态, 新状态 FROM tblMarkLog ORDER BY ID"));
    QStringList out;
    // A state wins over the mark beside it, and where both are empty the side stays empty: an
    // added 77 reads "→77", a deleted 90 reads "90→".
    const auto either = [&](int i, int mark, int state) {
        return rs->textAt(i, state).isEmpty() ? rs->textAt(i, mark) : rs->textAt(i, state);
    };
    // The eight texts go into one arg() call, which fills all places in one pass, so a percent
    // sign inside a name is not taken for a place.
    for (int i = 0; i < rs->RecordCount(); ++i)
        out << QStringLiteral("%1 %2 %3 %4→%5 %6@%7 %8")
                   .arg(rs->textAt(i, 0), rs->textAt(i, 1), rs->textAt(i, 2), either(i, 3, 8), either(i, 4, 9),
                        rs->textAt(i, 5), rs->textAt(i, 6), rs->textAt(i, 7));
    return out;
}

// The rows `fileRows` become where the database writes the record itself, as a server does from
// each table's trigger: a state over a mark, or a mark over a state, is the one's deletion and the
// other's addition.
QStringList asRecorded(const QStringList& fileRows)
{
    // Here the program writes the record, and a change between mark and state is one row, just as
    // the tests spell it.
    if (!CurrentDb().engine().recordsMarkChanges())
        return fileRows;
    // Captures the place (学号 考试 科目), the old value, the new value and the rest. Either value may
    // be empty, but the three words of the place must hold no spaces.
    static const QRegularExpression change(QStringLiteral("^(\\S+ \\S+ \\S+) (\\S*)→(\\S*) (.*)$"));
    const auto isState = [](const QString& v) { return v == QStringLiteral("缺考") || v == QStringLiteral("免考"); };
    QStringList out;
    for (const QString& row : fileRows) {
        const QRegularExpressionMatch m = change.match(row);
        const QString before = m.captured(2);
        const QString after = m.captured(3);
        // Only a change between a mark and a state is split, deletion first: "90→缺考" becomes "90→"
        // and "→缺考". "90→91.5" has marks on both sides and "→免考" has an empty one, so both stay
        // whole.
        if (m.hasMatch() && !before.isEmpty() && !after.isEmpty() && isState(before) != isState(after))
            out << QStringLiteral("%1 %2→ %3").arg(m.captured(1), before, m.captured(4))
                << QStringLiteral("%1 →%2 %3").arg(m.captured(1), after, m.captured(4));
        else
            out << row;
    }
    return out;
}

// Takes the student's ID, not the 学号: ID 4 shows up in the record as 1004. The outcome is dropped
// because the tests judge by the tables; a save that fails shows as a DbError.
void record(qint64 student, const QString& subject, const QString& exam, const QString& mark)
{
    MarkEntry::Record(CurrentDb(), kOffice, student, subject, exam, mark, [] { return true; });
}

} // namespace

// init() and cleanup() run around each data row as well as each plain test, so no row sees the
// marks or the record left by another.
class TestMarkLog : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Runs once, ahead of the first init(), so the layer is in place before a database is opened.
    void initTestCase() { FailingVfs::Install(); }
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup()
    {
        // Disarmed before the database goes, so that a failure still armed when a check ended the
        // test early cannot strike the closing or the next test.
        FailingVfs::Disarm();
        m_db.reset();
    }

    // Each way a mark changes leaves exactly the rows that say what changed; a mark stored again
    // with the value it has changes nothing and leaves none.
    void everyChangeHasItsRow_data()
    {
        // The change is passed as a function because this data method runs before init() has made
        // the row's database; the test body calls it later.
        QTest::addColumn<std::function<void()>>("change");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("added") << std::function<void()>([] {
            record(4, QStringLiteral("数学"), QStringLiteral("期中"), "77");
        }) << QStringList { QStringLiteral("1004 期中 数学 →77 教务王老师@office-pc-2 成绩录入") };
        QTest::newRow("overwritten") << std::function<void()>([] {
            record(1, QStringLiteral("语文"), QStringLiteral("期中"), "91.5");
        }) << QStringList { QStringLiteral("1001 期中 语文 90→91.5 教务王老师@office-pc-2 成绩录入") };
        QTest::newRow("the same value") << std::function<void()>([] {
            record(1, QStringLiteral("语文"), QStringLiteral("期中"), "90");
        }) << QStringList();
        // The rows still show 1001 after the student is gone, since records() reads the number
        // from the record's own column and not from tblStudent.
        QTest::newRow("a student deleted with three marks")
            << std::function<void()>([] { QVERIFY(StudentService::remove(CurrentDb(), 1, kOffice).ok()); })
            << QStringList { QStringLiteral("1001 期中 语文 90→ 教务王老师@office-pc-2 成绩录入"),
                             QStringLiteral("1001 期中 数学 60→ 教务王老师@office-pc-2 成绩录入"),
                             QStringLiteral("1001 期末 语文 88→ 教务王老师@office-pc-2 成绩录入") };
        // A state in the place of a mark, and the other way round, as the windows record them.
        const auto office
            = [](const char* change) { return QString::fromUtf8(change) + " 教务王老师@office-pc-2 成绩录入"; };
        // Four saves give three rows, as the second 免考 changes nothing. Where the engine records
        // by itself, the first and last rows are split and the same saves give five.
        QTest::newRow("缺考 over a mark, a mark over 免考, 免考 again") << std::function<void()>([] {
            for (const auto& [student, mark] : { std::pair(1, "缺考"), { 4, "免考" }, { 4, "免考" }, { 4, "70" } })
                record(student, QString::fromUtf8(student == 1 ? "语文" : "数学"), QStringLiteral("期中"), mark);
        })
                                                                        << QStringList {
                                                                               office("1001 期中 语文 90→缺考"),
                                                                               office("1004 期中 数学 →免考"),
                                                                               office("1004 期中 数学 免考→70")
                                                                           };
        QTest::newRow("a student deleted with a mark taken by 缺考")
            << std::function<void()>([] {
                   // Takes the 92 away first, so that the deletion has two marks and one state to
                   // remove; the state's row is expected after those of the marks.
                   record(2, QStringLiteral("语文"), QStringLiteral("期末"), "缺考");
                   QVERIFY(StudentService::remove(CurrentDb(), 2, kOffice).ok());
               })
            << QStringList { office("1002 期末 语文 92→缺考"), office("1002 期中 语文 85→"),
                             office("1002 期中 数学 95.5→"), office("1002 期末 语文 缺考→") };
        QTest::newRow("one mark deleted") << std::function<void()>([] {
            CurrentDb().transaction([] {
                MarkWriter w(CurrentDb(), kOffice);
                // The arguments are student, subject and exam: 2, 2, 1 is 1002's 数学 in 期中. The
                // second call finds the mark gone, says Absent and must add no row.
                QCOMPARE(w.remove(2, 2, 1), MarkWriter::Change::Deleted);
                QCOMPARE(w.remove(2, 2, 1), MarkWriter::Change::Absent);
            });
        }) << QStringList { QStringLiteral("1002 期中 数学 95.5→ 教务王老师@office-pc-2 成绩录入") };
    }
    void everyChangeHasItsRow()
    {
        QFETCH(std::function<void()>, change);
        QFETCH(QStringList, expected);
        change();
        // Compares the whole list, so an extra row or another order fails as well as a missing
        // one.
        QCOMPARE(records(), asRecorded(expected));
        // The moment is local time with its offset, ISO 8601 to the second.
        const QString when = CurrentDb().queryValue(QStringLiteral("SELECT MAX(时间) FROM tblMarkLog")).toString();
        // With no rows expected the table is empty and MAX gives no moment to check.
        if (!expected.isEmpty()) {
            QVERIFY2(
                QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"))
                    .match(when)
                    .hasMatch(),
                qPrintable(when));
            // The offset in the text makes this a comparison of instants, so it holds in whatever
            // time zone the test runs.
            QVERIFY(qAbs(QDateTime::fromString(when, Qt::ISODate).secsTo(QDateTime::currentDateTime())) < 60);
        }
    }

    // The mark and its row are one write: when either cannot be written, neither is.
    void aFailedWriteLeavesNeitherMarkNorRow_data()
    {
        QTest::addColumn<QString>("refusal");
        // The new mark itself is acceptable here; only its row is refused, and the mark must go
        // back with it.
        QTest::newRow("the record refuses")
            << TestEngines::refusingTrigger(QStringLiteral("refuse"), QStringLiteral("INSERT"),
                                            QStringLiteral("tblMarkLog"), QStringLiteral("no record"));
        // Two triggers, because the two calls touch tblExam differently: the UPDATE one stops
        // 90→99 and the DELETE one stops the student's removal. Both live in one database, hence
        // the two names.
        QTest::newRow("the mark refuses")
            << TestEngines::refusingTrigger(QStringLiteral("refuse"), QStringLiteral("UPDATE"),
                                            QStringLiteral("tblExam"), QStringLiteral("no mark"))
                + TestEngines::refusingTrigger(QStringLiteral("refuseDelete"), QStringLiteral("DELETE"),
                                               QStringLiteral("tblExam"), QStringLiteral("no mark"));
    }
    void aFailedWriteLeavesNeitherMarkNorRow()
    {
        QFETCH(QString, refusal);
        m_db->exec(refusal);
        QVERIFY_THROWS_EXCEPTION(DbError, record(1, QStringLiteral("语文"), QStringLiteral("期中"), "99"));
        QVERIFY_THROWS_EXCEPTION(DbError, StudentService::remove(CurrentDb(), 1, kOffice));
        // One look after both failed calls: the mark is still 90, the student is still there and
        // the record is empty, so neither call left a part of its work.
        QCOMPARE(count(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 1 AND SubjectID = 1 AND ExamID = 1")),
                 90);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE ID = 1")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), 0);
    }

    // A full disk at any write point of a mark's save: the file holds the new mark with its row,
    // or the old mark without one.
    void aFullDiskKeepsMarkAndRowTogether()
    {
        VELTRANE_FILE_ENGINE_ONLY("the file's own write points, through a failing file layer");
        // Round n makes the nth write fail. The loop ends at the first round whose save finishes
        // before reaching n, by which time each earlier write point has had its turn.
        for (int n = 1;; ++n) {
            QVERIFY2(n <= 200, "the save never got past its write points");
            // Built while nothing is armed, so its own writes cannot fail, and each round starts
            // again from 90 with an empty record.
            m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
            FailingVfs::FailAt(n, false);
            bool threw = false;
            try {
                record(1, QStringLiteral("语文"), QStringLiteral("期中"), "99");
            } catch (const DbError&) {
                threw = true;
            }
            // Asked before the layer is disarmed and the file reopened, so the answer concerns the
            // save alone.
            const bool failed = FailingVfs::Failed();
            FailingVfs::Disarm();
            // Reopening makes the checks read what the file holds, not what the failed connection
            // may still have in memory.
            CloseDatabase();
            UseDatabaseFile(m_db->path());
            const int mark = count(
                QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 1 AND SubjectID = 1 AND ExamID = 1"));
            const int rows = count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog"));
            const QByteArray where = QByteArray("write point ") + QByteArray::number(n);
            // 99 without a row would be an unrecorded change, and 90 with a row a record of
            // something that did not happen.
            QVERIFY2((mark == 99 && rows == 1) || (mark == 90 && rows == 0), where);
            QVERIFY2(!threw || mark == 90, where); // a failure is never a saved mark
            // Nothing failed in this round, so the save had no excuse: it must not have thrown and
            // 99 must be stored.
            if (!failed) {
                QVERIFY2(!threw && mark == 99, where);
                break;
            }
        }
    }

    // Two computers recording 缺考 and a mark for one place at once: the place holds one of
    // them, never both, and the record is one unbroken chain of changes whose last one is what
    // is stored.
    void aMarkAndAStateRacingLeaveOne()
    {
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "--times", "12", "record-mark", "4", "数学", "期中", "缺考" },
                                                    { "--times", "12", "record-mark", "4", "数学", "期中", "70.%1" } });
        for (const WorkerRun& r : runs) {
            QCOMPARE(r.exitCode, 0);
            // Each worker must report twelve successful saves; a round that was refused or failed
            // would leave fewer matching lines.
            QCOMPARE(r.lines.filter(QRegularExpression("^mark (inserted|overwritten)$")).size(), 12);
        }
        // Opens with a space because it is appended to a complete SELECT, and serves both tables,
        // which name the place by the same three columns.
        const QString place = QStringLiteral(" WHERE StudentID = 4 AND SubjectID = 2 AND ExamID = 1");
        const int marks = count(QStringLiteral("SELECT COUNT(*) FROM tblExam") + place);
        const int states = count(QStringLiteral("SELECT COUNT(*) FROM tblMarkState") + place);
        // The sum catches both faults: 2 would be a mark beside a state, 0 a place that lost its
        // value.
        QCOMPARE(marks + states, 1);
        const QStringList chain = records();
        QVERIFY(chain.size() >= 2);
        // Empty because the place holds nothing before the race, so the first row must be an
        // addition.
        QString before;
        for (const QString& row : chain) {
            const QString change = row.section(u' ', 3, 3);
            // Each row must start from the value the row before ended with, as in "→缺考",
            // "缺考→70.5". Split rows keep the chain too: "缺考→" ends empty and "→70.5" starts empty.
            QCOMPARE(change.section(QStringLiteral("→"), 0, 0), before);
            before = change.section(QStringLiteral("→"), 1, 1);
        }
        // A null means no mark in tblExam, and the sum checked above then leaves the state as what
        // is stored.
        const QVariant stored = CurrentDb().queryValue(QStringLiteral("SELECT Mark FROM tblExam") + place);
        QCOMPARE(before, stored.isNull() ? QStringLiteral("缺考") : stored.toString());
    }

    void theRecordIsOnlyAddedTo()
    {
        // A row has to be there first, so that the UPDATE and the DELETE have something to touch
        // and the last check something to find unchanged.
        record(4, QStringLiteral("数学"), QStringLiteral("期中"), "77");
        // Plain SQL, past MarkEntry and MarkWriter: the refusal has to come from the database
        // itself.
        QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().execute(QStringLiteral("UPDATE tblMarkLog SET 新成绩 = 100")));
        QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().execute(QStringLiteral("DELETE FROM tblMarkLog")));
        QCOMPARE(records(), QStringList { QStringLiteral("1004 期中 数学 →77 教务王老师@office-pc-2 成绩录入") });
    }

    void readFiltersAndListsNewestFirst_data()
    {
        QTest::addColumn<MarkLog::Filter>("filter");
        QTest::addColumn<QStringList>("changes"); // 学号/科目/新成绩 of the rows listed
        // Returns a filter with only the given fields set, so each row below tests its own
        // condition and leaves the others at their defaults.
        const auto f = [](auto set) {
            MarkLog::Filter filter;
            set(filter);
            return filter;
        };
        // An unset filter holds nothing back. "2001/语文/" ends in a slash because that row is a
        // deletion and has no new mark.
        QTest::newRow("everything") << MarkLog::Filter {}
                                    << QStringList { "2001/语文/", "1004/数学/66", "1002/数学/70", "1001/语文/93" };
        QTest::newRow("student") << f([](auto& x) { x.studentNo = QStringLiteral("1002"); })
                                 << QStringList { "1002/数学/70" };
        // The rows inserted by the test carry no class, so the match must come from the class the
        // student is in at present.
        QTest::newRow("class now") << f([](auto& x) {
            x.grade = QStringLiteral("初一");
            x.className = QStringLiteral("一班");
        }) << QStringList { "1002/数学/70", "1001/语文/93" };
        QTest::newRow("exam") << f([](auto& x) { x.exam = QStringLiteral("期末"); }) << QStringList { "1001/语文/93" };
        QTest::newRow("subject") << f([](auto& x) { x.subject = QStringLiteral("数学"); })
                                 << QStringList { "1004/数学/66", "1002/数学/70" };
        QTest::newRow("user") << f([](auto& x) { x.user = QStringLiteral("张老师"); })
                              << QStringList { "2001/语文/", "1004/数学/66" };
        // The row of 1002 stands at 00:00:00 on the 5th and is listed; the one of 1001, a second
        // earlier on the 4th, is not.
        QTest::newRow("since, the day included") << f([](auto& x) { x.since = QDate(2024, 11, 5); })
                                                 << QStringList { "2001/语文/", "1004/数学/66", "1002/数学/70" };
        QTest::newRow("until, the day included")
            << f([](auto& x) { x.until = QDate(2024, 11, 5); }) << QStringList { "1002/数学/70", "1001/语文/93" };
        QTest::newRow("nothing") << f([](auto& x) { x.studentNo = QStringLiteral("9999"); }) << QStringList();
    }
    void readFiltersAndListsNewestFirst()
    {
        QFETCH(MarkLog::Filter, filter);
        QFETCH(QStringList, changes);
        // Inserted oldest first, so the newest-first order must come from Read. A NULL old mark
        // stands for an addition, a NULL new one for a deletion.
        m_db->exec(QStringLiteral(
            "INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, "
            "新成绩, "
            "来源) VALUES "
            "('2024-11-04T23:59:59+08:00', '王老师', 'pc1', 1, '1001', 2, '期末', 1, '语文', 88, 93, '成绩录入'),"
            "('2024-11-05T00:00:00+08:00', '王老师', 'pc1', 2, '1002', 1, '期中', 2, '数学', 95.5, 70, '成绩录入'),"
            "('2024-11-06T08:00:00+08:00', '张老师', 'pc2', 4, '1004', 1, '期中', 2, '数学', NULL, 66, '导入 a.xlsx'),"
            "('2024-11-06T09:00:00+08:00', '张老师', 'pc2', 9, '2001', 1, '期中', 1, '语文', 70, NULL, "
            "'学生信息录入')"));
        const RecordSetPtr rs = MarkLog::Read(CurrentDb(), filter);
        // One heading for each column. The places 3, 8 and 10 used below follow Read's own column
        // order, not that of records().
        QCOMPARE(rs->FieldCount(), MarkLog::Headings().size());
        QStringList got;
        for (int i = 0; i < rs->RecordCount(); ++i)
            got << QStringList { rs->textAt(i, 3), rs->textAt(i, 8), rs->textAt(i, 10) }.join(u'/');
        QCOMPARE(got, changes);
        QVERIFY(!rs->isUpdatable());
        // Users takes no filter, so both names are expected in each data row, once each although
        // both have two rows.
        QCOMPARE(MarkLog::Users(CurrentDb()), (QStringList { QStringLiteral("张老师"), QStringLiteral("王老师") }));
    }
};

QTEST_GUILESS_MAIN(TestMarkLog)
#include "tst_marklog.moc"
