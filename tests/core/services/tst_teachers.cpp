// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/db/Engine.h"
#include "core/services/LoginCheck.h"
#include "core/services/StudentService.h"
#include "core/services/TeacherRights.h"
#include "core/services/TeacherService.h"
#include "core/services/TeacherSheet.h"
#include "core/services/UserService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QTest>

#include <memory>

using Refusal = ServiceResult::Refusal;
// Needed for the Refusal column of the teaching table, which is stored and fetched by meta type.
Q_DECLARE_METATYPE(Refusal)

namespace {

// The small school (初一一班: students 1-3, 初一二班: 4, 初二一班: 5; 语文 1, 数学 2) with its
// users: 王老师 teaches 数学 in 初一一班 and 语文 in 初一二班.
QString school()
{
    // The teaching rows refer to 王老师 as UserKey 4 although the user rows give no key: this relies
    // on a fresh table numbering them 1 to 4 in the order written. A new user belongs at the end,
    // or the 4s here and in the tests will point to someone else.
    return TestDatabase::smallSchoolSql() + QStringLiteral(R"SQL(
INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES
  (1, 'admin', 'secret', 1), (2, 'office', 'x', 2), (3, 'clerk', 'x', 3), (4, '王老师', 'chalk', 4);
INSERT INTO tblTeacherClass (UserKey, YearID, ClassID, SubjectID) VALUES (4, 1, 1, 2), (4, 1, 2, 1);
)SQL");
}

// Passed along with each save made for the teacher. Its first and last texts come back in the 用户
// and 来源 columns of tblMarkLog, by which the tests pick out these changes.
const ChangeContext kWeb { QStringLiteral("王老师"), QStringLiteral("web-1"), QStringLiteral("网页") };

qint64 count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toLongLong();
}

} // namespace

// These tests follow a teacher's permissions from the stored teaching rows to the marks they
// allow. TeacherService maintains the rows, TeacherRights turns them and the user's level into
// what may be seen and entered, and TeacherSheet applies this both when a sheet is opened and
// again when it is saved. Each test has its own school, and refused actions are also checked by
// counting rows, so that nothing was written on the way to the refusal. The last test lets a
// teacher and the office save the same mark from two processes.
class TestTeachers : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Built anew for every data row too, so a row that deletes teaching or moves a student does
    // not affect the next one.
    void init() { m_db = std::make_unique<TestDatabase>(school()); }
    void cleanup() { m_db.reset(); }

    void rightsFollowTheLevel_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("classes"); // grade.class seen
        QTest::addColumn<QStringList>("enters"); // grade.class.subject entered, of every combination
        // The classes listed are those that have students. 初二二班, 2.2, has none and is missing even
        // for the highest level.
        QTest::newRow("super administrator") << "admin" << QStringList { "1.1", "1.2", "2.1" }
                                             << QStringList { "1.1.1", "1.1.2", "1.2.1", "1.2.2", "2.1.1", "2.1.2" };
        // The user is stored as office; OFFICE must find the same rights.
        QTest::newRow("administrator") << "OFFICE" << QStringList { "1.1", "1.2", "2.1" }
                                       << QStringList { "1.1.1", "1.1.2", "1.2.1", "1.2.2", "2.1.1", "2.1.2" };
        // Level 3 sees the same classes as an administrator but may not enter a single mark.
        QTest::newRow("ordinary user") << "clerk" << QStringList { "1.1", "1.2", "2.1" } << QStringList {};
        // The right to enter belongs to the class and subject together: 数学 in 1.1 and 语文 in 1.2,
        // but not 语文 in 1.1, although the teacher sees that class.
        QTest::newRow("teacher") << "王老师" << QStringList { "1.1", "1.2" } << QStringList { "1.1.2", "1.2.1" };
        // An unknown name gives empty rights instead of an error, so a caller need not treat it
        // separately.
        QTest::newRow("nobody") << "陌生人" << QStringList {} << QStringList {};
    }
    void rightsFollowTheLevel()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, classes);
        QFETCH(QStringList, enters);
        const TeacherRights rights = TeacherRights::Load(CurrentDb(), user);
        QStringList seen;
        for (const TeacherRights::Class& c : rights.classes()) {
            seen << QStringLiteral("%1.%2").arg(c.grade).arg(c.klass);
            QVERIFY(rights.maySee(c.grade, c.klass));
        }
        QCOMPARE(seen, classes);
        QStringList entered;
        // Tries 27 combinations, well beyond the six that exist, so rights that are too wide show
        // up as extra entries. Even the super administrator gets only 3 classes times 2 subjects.
        for (int grade : { 1, 2, 3 })
            for (int klass : { 1, 2, 3 })
                for (int subject : { 1, 2, 3 })
                    if (rights.mayEnter(grade, klass, subject))
                        entered << QStringLiteral("%1.%2.%3").arg(grade).arg(klass).arg(subject);
        QCOMPARE(entered, enters);
        QVERIFY(!rights.maySee(2, 2));
    }

    void teachingIsGivenOnlyWhereItFits_data()
    {
        QTest::addColumn<qint64>("user");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("given") << qint64(4) << "初二"
                               << "一班"
                               << "数学" << Refusal::None << "";
        QTest::newRow("names compared as the database does") << qint64(4) << "初二"
                                                             << "一班"
                                                             << "语文" << Refusal::None << "";
        QTest::newRow("already given") << qint64(4) << "初一"
                                       << "一班"
                                       << "数学" << Refusal::Duplicate << "这位教师已经任教初一一班的数学。";
        // An administrator and a user who does not exist get the same refusal and text, since
        // neither is a teacher who could be given a class.
        QTest::newRow("not a teacher") << qint64(2) << "初一"
                                       << "一班"
                                       << "数学" << Refusal::RowGone << "只有任课教师才有任教的班级和科目。";
        QTest::newRow("no such user") << qint64(99) << "初一"
                                      << "一班"
                                      << "数学" << Refusal::RowGone << "只有任课教师才有任教的班级和科目。";
        QTest::newRow("no such grade") << qint64(4) << "高三"
                                       << "一班"
                                       << "数学" << Refusal::UnknownName << "没有名为“高三”的年级。";
        // An empty name is refused as Required, with a request to choose; only a name that was
        // given but not found is UnknownName.
        QTest::newRow("no subject chosen") << qint64(4) << "初一"
                                           << "一班"
                                           << "" << Refusal::Required << "请选择科目。";
        // Both names exist, but no student is in that grade and class together. Such a pair is
        // refused as well.
        QTest::newRow("a class without students")
            << qint64(4) << "初二"
            << "二班"
            << "数学" << Refusal::UnknownName << "初二二班没有学生，请选择有学生的班级。";
    }
    void teachingIsGivenOnlyWhereItFits()
    {
        QFETCH(qint64, user);
        QFETCH(QString, grade);
        QFETCH(QString, klass);
        QFETCH(QString, subject);
        QFETCH(Refusal, refusal);
        QFETCH(QString, message);
        // The count is taken first so that one check serves both outcomes: one row more after a
        // success, the same number after a refusal.
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM tblTeacherClass"));
        const ServiceResult r = TeacherService::add(CurrentDb(), user, grade, klass, subject);
        QCOMPARE(r.refusal(), refusal);
        QCOMPARE(r.message(), message);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblTeacherClass")), before + (r.ok() ? 1 : 0));
        // The key returned must be the id of the entry just added, which comes last in the list
        // for the granted rows of this table.
        if (r.ok())
            QCOMPARE(TeacherService::taught(CurrentDb(), user).last().id, r.key());
    }

    void aTeachersClassesAreListedAndGoWithThem()
    {
        // A class deleted since is left out of the list.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblTeacherClass (UserKey, YearID, ClassID, SubjectID) "
                                           "VALUES (4, 1, 99, 1)"));
        const auto taught = TeacherService::taught(CurrentDb(), 4);
        QCOMPARE(taught.size(), 2);
        QCOMPARE(taught[0].grade + taught[0].klass + taught[0].subject, QStringLiteral("初一一班数学"));
        QCOMPARE(taught[1].grade + taught[1].klass + taught[1].subject, QStringLiteral("初一二班语文"));
        QVERIFY(TeacherService::remove(CurrentDb(), taught[0].id).ok());
        QCOMPARE(TeacherService::remove(CurrentDb(), taught[0].id).refusal(), Refusal::RowGone);
        // At this point one listed row and the hidden one for class 99 remain. Deleting the user
        // has to take both, hence 0 over the whole table.
        QVERIFY(UserService::remove(CurrentDb(), 4).ok());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblTeacherClass")), 0);
    }

    void aTeacherLogsInWithTheProgramsHashOnly()
    {
        // A person's own login on a server adds the teacher too, with a hash and no login role.
        const ServiceResult r = UserService::add(CurrentDb(), QStringLiteral("李老师"), QStringLiteral("pa55 word"),
                                                 UserService::Teacher);
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // Reads the column directly, since a successful login alone would not show whether the
        // password was stored as plain text.
        QVERIFY(Passwords::isHashed(
            CurrentDb()
                .queryValue(QStringLiteral("SELECT PassWord FROM tblUser WHERE UserKey = ?"), { r.key() })
                .toString()));
        QCOMPARE(LoginCheck::Verify(CurrentDb(), QStringLiteral("李老师"), QStringLiteral("pa55 word")).userLevel,
                 QStringLiteral("4"));
        if (TestEngines::current() == TestEngines::Kind::Postgres) {
            // Matches any server role whose name ends in a dot and the user name, whatever prefix
            // stands before it.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname LIKE '%.李老师'")), 0);
            // The web service's login checks the hash as well.
            Database web(DatabaseLocation::fromText(m_db->webServiceLocation()));
            // Logs in over a second connection, opened from the location meant for the web
            // service. The wrong password is tried as well, to show that this connection really
            // compares it.
            QVERIFY(LoginCheck::Verify(web, QStringLiteral("李老师"), QStringLiteral("pa55 word")).succeeded);
            QVERIFY(!LoginCheck::Verify(web, QStringLiteral("李老师"), QStringLiteral("wrong")).succeeded);
        }
    }

    void theSheetHasTheTeachersSubjectsAndSavesThroughTheMarksPath()
    {
        QString refusal;
        // The numbers are grade 1, class 1 and exam 1. The sheet's rows are the three students of
        // the class and its only column is 数学, the one subject this teacher has there.
        auto sheet = TeacherSheet::open(CurrentDb(), QStringLiteral("王老师"), 1, 1, 1, &refusal);
        QVERIFY2(sheet, qPrintable(refusal));
        QCOMPARE(sheet->subjects().size(), 1);
        QCOMPARE(sheet->subjects()[0].name, QStringLiteral("数学"));
        QCOMPARE(sheet->students().size(), 3);
        // Cells are addressed by row and column within the sheet, not by database ids: { 1, 0 } is
        // the second student in the first column.
        QCOMPARE(sheet->loaded({ 1, 0 }), MarkSheet::Mark(95.5));
        // One cell gets a new mark and another is emptied; std::nullopt means that the mark is to
        // be deleted.
        const auto result = TeacherSheet::save(CurrentDb(), QStringLiteral("王老师"), 1, 1, *sheet,
                                               { { { 0, 0 }, 61.0 }, { { 2, 0 }, std::nullopt } }, kWeb, &refusal);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        QVERIFY(result.saved());
        QCOMPARE(result.changed + result.deleted, 2);
        // One log entry for each of the two cells, with the user and source taken from kWeb. The
        // emptied cell loses its row in tblExam, leaving 2 of the 3 marks.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 用户 = '王老师' AND 来源 = '网页'")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE ExamID = 1 AND SubjectID = 2")), 2);

        // What another teacher saved meanwhile is a conflict: nothing written.
        CurrentDb().execute(QStringLiteral("UPDATE tblExam SET Mark = 70 WHERE StudentID = 1 AND SubjectID = 2"));
        const auto conflict = TeacherSheet::save(CurrentDb(), QStringLiteral("王老师"), 1, 1, *sheet,
                                                 { { { 0, 0 }, 62.0 } }, kWeb, &refusal);
        QCOMPARE(conflict.conflicts.size(), 1);
        // The conflict carries the mark now in the database, and the log count staying at 2 shows
        // that the 62 was not written.
        QCOMPARE(conflict.conflicts[0].stored, MarkSheet::Mark(70.0));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '网页'")), 2);
    }

    void theSheetRefuses_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<qint64>("klass");
        // SQL run between opening and saving, to stand for a change made elsewhere while the sheet
        // is open; empty means no change.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        // This row is refused on opening, the others only on saving.
        QTest::newRow("another class") << "王老师" << qint64(3) << ""
                                       << "你没有这个班级的权限。";
        QTest::newRow("an ordinary user's save") << "clerk" << qint64(1) << ""
                                                 << "你没有权限录入这个班级的这门科目。";
        // Rights are read again at the save; having been allowed to open the sheet is not enough.
        QTest::newRow("the class taken away meanwhile")
            << "王老师" << qint64(1) << "DELETE FROM tblTeacherClass WHERE ClassID = 1"
            << "你没有权限录入这个班级的这门科目。";
        // Student 1 is row 0 of the sheet, the very row the save writes to.
        QTest::newRow("the student moved meanwhile")
            << "王老师" << qint64(1) << "UPDATE tblStudent SET ClassID = 2 WHERE ID = 1"
            << "有学生已经不在这个班级，请重新打开成绩表。";
    }
    void theSheetRefuses()
    {
        QFETCH(QString, user);
        QFETCH(qint64, klass);
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        QString why;
        // The sheet as the teacher opened it; the save as `user`.
        auto sheet = TeacherSheet::open(CurrentDb(), QStringLiteral("王老师"), 1, klass, 1, &why);
        // A refused opening gives no sheet and leaves the reason in why, so there is nothing to
        // save and the test ends here.
        if (!sheet) {
            QCOMPARE(why, refusal);
            return;
        }
        if (!meanwhile.isEmpty())
            CurrentDb().execute(meanwhile);
        const qint64 marks = count(QStringLiteral("SELECT COUNT(*) FROM tblExam"));
        TeacherSheet::save(CurrentDb(), user, 1, klass, *sheet, { { { 0, 0 }, 50.0 } }, kWeb, &why);
        QCOMPARE(why, refusal);
        // Overwriting a mark would leave the number of rows unchanged, so the empty log is checked
        // as well.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam")), marks);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), 0);
    }

    // A teacher in the browser and the office at 成绩表录入 save 张三's 数学 at once: as between two
    // office computers, one writes and the other is shown the conflict, never both over one mark.
    void aTeacherAndTheOfficeSavingTheSameCell()
    {
        // This process lets go of its connection before the workers start and connects again with
        // UseDatabase() once they are done.
        CloseDatabase();
        // Both workers aim at one stored mark through different columns: 数学 is column 0 of the
        // teacher's sheet, which has no other subject, but column 1 of the office's. The values
        // never agree, for example 3 against 3.5 in round 3, so two saves cannot pass as the same
        // change.
        const QList<WorkerRun> runs
            = RaceWorkers(m_db->path(),
                          { { QStringLiteral("--times"), QStringLiteral("15"), QStringLiteral("teacher-save"),
                              QStringLiteral("王老师"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                              QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("%1") },
                            { QStringLiteral("--times"), QStringLiteral("15"), QStringLiteral("sheet-save"),
                              QStringLiteral("初一"), QStringLiteral("一班"), QStringLiteral("期中"),
                              QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("%1.5") } });
        int conflicts = 0;
        // The helper returns a description of the first thing that went wrong, or an empty text,
        // and reports the number of conflicts through the pointer.
        const QString broken = OneSaveWinsEachRound(runs, 15, &conflicts);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        UseDatabase(m_db->location());
        // Two workers with 15 rounds make 30 saves. Each conflict writes nothing and so leaves no
        // log entry: with 15 conflicts, 15 entries remain.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), 30 - conflicts);
        // The first worker is the teacher, so its saved lines must match the log entries under
        // that name and source one for one.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '网页' AND 用户 = '王老师'")),
                 qint64(runs[0].lines.filter(QStringLiteral("saved")).size()));
    }
};

// The guiless main creates only a QCoreApplication, so this test runs without a display.
QTEST_GUILESS_MAIN(TestTeachers)
#include "tst_teachers.moc"
