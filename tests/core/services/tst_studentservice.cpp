// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/services/StudentService.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

using Refusal = ServiceResult::Refusal;
// addColumn<Refusal> and QFETCH(Refusal) carry the enum through the test table by its meta type,
// so a refusal is compared as an enum value and not as text or a bare number.
Q_DECLARE_METATYPE(Refusal)

namespace {

// A new student of 初二 二班 with every input filled.
StudentRecord newStudent(const QString& number)
{
    // Grade and class are given by name and the age as text, as a form would supply them; turning
    // them into ids and a number is left to the service. The record is valid as it stands, so a
    // test that changes one member knows which input caused a refusal.
    StudentRecord s;
    s.number = number;
    s.name = QStringLiteral("孙八");
    s.sex = QStringLiteral("女");
    s.age = QStringLiteral("12");
    s.phone = QStringLiteral("13900001111");
    s.address = QStringLiteral("南京路8号");
    s.nation = QStringLiteral("回");
    s.nativePlace = QStringLiteral("安徽");
    s.birthDate = QDate(2012, 9, 1);
    s.className = QStringLiteral("二班");
    s.gradeName = QStringLiteral("初二");
    return s;
}

// The column name is put into the SQL text because a placeholder can stand only for a value, not
// for an identifier; the id is bound. Pass only column names written in the test itself.
QVariant stored(qint64 id, const QString& column)
{
    return CurrentDb().queryValue(QStringLiteral("SELECT %1 FROM tblStudent WHERE ID = ?").arg(column), { id });
}

int count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toInt();
}

} // namespace

// Each test calls StudentService on a small school built for it alone, then reads the tables with
// plain SQL, so a result object that claims success is checked against what was really stored. The
// expected ids and totals come from that school: students 1 to 5 with 11 marks between them, so
// the next student gets ID 6. The racing tests hand the database's location to worker processes
// and judge them by the lines they print and the rows they leave.
class TestStudentService : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    // Qt Test calls init() before every test function and every data row, and cleanup() after it,
    // even a failed one. Ids such as 6 for the first added student hold only because of this; a
    // database shared between tests would shift them.
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void addStoresEveryInput()
    {
        const ServiceResult r = StudentService::add(CurrentDb(), newStudent(QStringLiteral("3001")));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        // The school starts with five students, so the first one added gets 6 and the next one
        // below gets 7.
        QCOMPARE(r.key(), 6);
        QCOMPARE(stored(6, QStringLiteral("学号")).toString(), QStringLiteral("3001"));
        QCOMPARE(stored(6, QStringLiteral("名字")).toString(), QStringLiteral("孙八"));
        // The age went in as the text "12"; the stored type shows that it was converted to an
        // integer on the way.
        QCOMPARE(stored(6, QStringLiteral("年龄")).typeId(), QMetaType::LongLong);
        QCOMPARE(stored(6, QStringLiteral("联系电话")).toString(), QStringLiteral("13900001111"));
        QCOMPARE(stored(6, QStringLiteral("籍贯")).toString(), QStringLiteral("安徽"));
        QCOMPARE(stored(6, QStringLiteral("出生年月日")).toString(), QStringLiteral("2012-09-01"));
        // The names were looked up: 二班 is class 2 and 初二 is grade 2.
        QCOMPARE(stored(6, QStringLiteral("ClassID")).toInt(), 2);
        QCOMPARE(stored(6, QStringLiteral("YearID")).toInt(), 2);

        // Only 学号, 名字, 年级 and 班级 are needed: no date, no age, no phone stay empty.
        StudentRecord s;
        s.number = QStringLiteral("3002");
        s.name = QStringLiteral("江家");
        s.gradeName = QStringLiteral("初一");
        s.className = QStringLiteral("一班");
        QVERIFY(StudentService::add(CurrentDb(), s).ok());
        QCOMPARE(stored(7, QStringLiteral("YearID")).toInt(), 1);
        // Date and age left out are stored as NULL, not as an invalid date or 0. The phone is
        // tested through its text, which accepts NULL and an empty string alike.
        QVERIFY(stored(7, QStringLiteral("出生年月日")).isNull());
        QVERIFY(stored(7, QStringLiteral("年龄")).isNull());
        QVERIFY(stored(7, QStringLiteral("联系电话")).toString().isEmpty());
    }

    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<QString>("input"); // the member changed in the new student
        QTest::addColumn<QString>("value");
        QTest::addColumn<Refusal>("refusal");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message"); // empty: not compared
        QTest::newRow("number of another student") << "number"
                                                   << "1002" << Refusal::Duplicate << "学号"
                                                   << "库中已经存在 1002 学号的信息! 无法保存...";
        // The test itself inserts a student numbered 2x3; 2X3 must count as the same number.
        QTest::newRow("number in other letter case") << "number"
                                                     << "2X3" << Refusal::Duplicate << "学号"
                                                     << "";
        // The field is named by its database column, ClassID, not by the record's member
        // className.
        QTest::newRow("unknown class") << "className"
                                       << "九班" << Refusal::UnknownName << "ClassID"
                                       << "您选择的班级信息错误,请确认";
        // An empty class counts as an unknown name, whereas an empty number is refused as
        // Required.
        QTest::newRow("empty class") << "className"
                                     << "" << Refusal::UnknownName << "ClassID"
                                     << "";
        QTest::newRow("age that is no number") << "age"
                                               << "1.2.3" << Refusal::NotANumber << "年龄"
                                               << "您输入的年龄不是数字,请确认";
        QTest::newRow("empty number") << "number"
                                      << "" << Refusal::Required << "学号"
                                      << "必填项,不允许为空!";
        // The length rows sit one character above their limit, here 21 against 20, so a limit that
        // slips by one is noticed.
        QTest::newRow("number of 21 characters") << "number" << QString(21, u'1') << Refusal::TooLong << "学号"
                                                 << "学号最多 20 个字符，您输入了 21 个，请改短一些。";
        QTest::newRow("name of 51 characters") << "name" << QString(51, u'名') << Refusal::TooLong << "名字"
                                               << "";
        QTest::newRow("address of 201 characters") << "address" << QString(201, u'路') << Refusal::TooLong << "家庭地址"
                                                   << "";
        QTest::newRow("phone of 31 digits") << "phone" << QString(31, u'1') << Refusal::TooLong << "联系电话"
                                            << "";
    }

    void refusedSavesWriteNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(Refusal, refusal);
        QFETCH(QString, field);
        QFETCH(QString, message);
        // This is the sixth student, the one the letter case row collides with. It is inserted for
        // every row, which is why the count below is 6 and not 5.
        m_db->exec(QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID) VALUES ('2x3', '张三三', 1)"));
        StudentRecord s = newStudent(QStringLiteral("3001"));
        // Maps the row's input name to the member to overwrite. Any name not listed ends at phone,
        // so a new kind of input needs its own branch here, or its row would silently change the
        // phone instead.
        QString* member = input == QLatin1String("number") ? &s.number
            : input == QLatin1String("className")          ? &s.className
            : input == QLatin1String("age")                ? &s.age
            : input == QLatin1String("name")               ? &s.name
            : input == QLatin1String("address")            ? &s.address
                                                           : &s.phone;
        *member = value;
        // Adding and updating must refuse the same input in the same way. Both calls run while the
        // list is built, before the first comparison. The update aims at student 3, so number
        // 1002, which belongs to student 2, is a duplicate for it as well.
        for (const ServiceResult& r :
             { StudentService::add(CurrentDb(), s), StudentService::update(CurrentDb(), 3, s) }) {
            QCOMPARE(r.refusal(), refusal);
            QCOMPARE(r.field(), field);
            if (!message.isEmpty())
                QCOMPARE(r.message(), message);
        }
        // An add that wrote something would make this 7. The update is caught by the name: student
        // 3 must still be 王五, not the record's 孙八.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent")), 6);
        QCOMPARE(stored(3, QStringLiteral("名字")).toString(), QStringLiteral("王五"));
    }

    void updateChecksTheNumberAgainstOtherStudentsOnly()
    {
        // 1002 is already the number of student 2, the row being updated, so the duplicate check
        // has to leave that row out.
        StudentRecord s = newStudent(QStringLiteral("1002"));
        s.name = QStringLiteral("李四四");
        QVERIFY(StudentService::update(CurrentDb(), 2, s).ok()); // its own number
        QCOMPARE(stored(2, QStringLiteral("名字")).toString(), QStringLiteral("李四四"));
        s.number = QStringLiteral("1009");
        QCOMPARE(stored(2, QStringLiteral("YearID")).toInt(), 2);
        QVERIFY(StudentService::update(CurrentDb(), 2, s).ok());
        QCOMPARE(stored(2, QStringLiteral("学号")).toString(), QStringLiteral("1009"));
        QCOMPARE(stored(2, QStringLiteral("YearID")).toInt(), 2);
        // The record still carries 1009, which student 2 now holds, yet the answer is RowGone and
        // not Duplicate. The count after it shows that updating an absent row does not insert one.
        QCOMPARE(StudentService::update(CurrentDb(), 99, s).refusal(), Refusal::RowGone);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent")), 5);
    }

    void removeTakesTheMarksAlong()
    {
        // checkRemove reports how many marks would go with the student and deletes nothing: the
        // real removal below still finds the same 3.
        QCOMPARE(StudentService::checkRemove(CurrentDb(), 1).count(), 3);
        QCOMPARE(StudentService::checkRemove(CurrentDb(), 5).count(), 1);
        const ServiceResult r = StudentService::remove(CurrentDb(), 1, ChangeContext::Tool());
        QVERIFY(r.ok());
        QCOMPARE(r.count(), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = 1")), 0);
        // Of the 11 marks, the 3 of student 1 are gone and the other 8 remain, so the deletion did
        // not reach other students.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam")), 8);
        QCOMPARE(StudentService::remove(CurrentDb(), 1, ChangeContext::Tool()).refusal(), Refusal::RowGone);
        QCOMPARE(StudentService::checkRemove(CurrentDb(), 1).refusal(), Refusal::RowGone);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent")), 4);
    }

    // Two computers store the same numbers at the same moments: each number once.
    void racingAddsStoreEachNumberOnce()
    {
        // Both workers try the same ten numbers, with %1 replaced by the round, but for different
        // classes. That makes 20 attempts for 10 numbers.
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "--times", "10", "add-student", "800%1", "一班" },
                                                    { "--times", "10", "add-student", "800%1", "二班" } });
        const QStringList outcomes = runs[0].lines + runs[1].lines;
        // Which worker wins a round is left to chance, so the lines of both are joined and only
        // the totals are fixed: 10 stored and 10 refused as duplicates.
        QCOMPARE(outcomes.filter(QRegularExpression("^ok ")).size(), 10);
        QCOMPARE(outcomes.filter(QStringLiteral("学号的信息! 无法保存...")).size(), 10);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE 学号 LIKE '800%'")), 10);
    }

    // A student is deleted while another computer records marks for it: the marks recorded
    // before go with the student, the later ones are refused; no mark is left without its
    // student.
    void racingDeleteAndMarksLeaveNoOrphanMark()
    {
        // Twenty exams, 考试0 to 考试19, give every round its own exam, so each recorded mark is a new
        // row and never a change to an earlier one.
        QStringList exams;
        for (int i = 0; i < 20; ++i)
            exams << QStringLiteral("('考试%1')").arg(i);
        m_db->exec(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES %1").arg(exams.join(u',')));
        // The delete joins at round 10, so rounds 0 to 9 record their marks undisturbed and round
        // 10 is the one that races.
        const QList<WorkerRun> runs = RaceWorkers(m_db->location().text(),
                                                  { { "--from", "10", "remove-student", "1" },
                                                    { "--times", "20", "record-mark", "1", "语文", "考试%1", "90" } });
        QCOMPARE(runs[0].exitCode, 0);
        QCOMPARE(runs[1].exitCode, 0);
        const QStringList marks = runs[1].lines;
        QCOMPARE(marks.size(), 20);
        // Inserted until the delete, which meets the eleventh mark, then the student is gone
        // for good.
        const int recorded = marks.count(QStringLiteral("mark inserted"));
        // Ten marks if the delete wins round 10, eleven if the mark does.
        QVERIFY(recorded == 10 || recorded == 11);
        // The order matters as well as the number: once one mark is refused, no later one may be
        // inserted.
        QCOMPARE(marks.mid(0, recorded), QStringList(recorded, QStringLiteral("mark inserted")));
        QCOMPARE(marks.mid(recorded), QStringList(20 - recorded, QStringLiteral("mark no-student")));
        // The remover reports the marks it took along: the 3 the student had plus those recorded
        // meanwhile, so 13 or 14. A mark that slipped in uncounted would show up here.
        QCOMPARE(runs[0].lines, QStringList { QStringLiteral("ok 1 %1").arg(3 + recorded) });
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam e "
                                      "WHERE NOT EXISTS (SELECT 1 FROM tblStudent s WHERE s.ID = e.StudentID)")),
                 0);
    }
};

// The generated main() runs the private slots as tests. The .moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestStudentService)
#include "tst_studentservice.moc"
