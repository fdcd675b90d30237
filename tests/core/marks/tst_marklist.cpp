// SPDX-License-Identifier: GPL-3.0-or-later
// The list of every mark kept in qryExam's order as marks are recorded: after each placement it
// must equal a read of every mark.
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/RecordSetModel.h"
#include "core/db/Engine.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkList.h"
#include "tests/support/SameRows.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QTest>

#include <memory>

namespace {

// Few distinct marks, so that equal marks (ordered by student, exam and subject key) are the
// rule; empty marks, which qryExam lists last; a student whose class is gone.
QString schoolSql()
{
    QStringList sql { QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一'), ('初二');"),
                      QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班');"),
                      QStringLiteral("INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学'), ('英语');"),
                      QStringLiteral(
                          "INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末'), ('月考'), ('期中');") };
    for (int s = 1; s <= 12; ++s)
        sql << QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('%1', '学生%1', %2, %3);")
                   .arg(s)
                   .arg(1 + s % 3)
                   .arg(1 + s % 2);
    sql << QStringLiteral(
        "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES "
        "(1, 1, 1, 80), (2, 1, 1, 80), (3, 2, 1, NULL), (4, 1, 2, 90.5), (5, 3, 4, 80), (6, 1, 1, NULL);")
        << QStringLiteral("UPDATE tblStudent SET ClassID = 9 WHERE ID = 12;");
    return sql.join(QLatin1Char('\n'));
}

RecordSetPtr everyMark()
{
    return CurrentDb().openRecordSet(QStringLiteral("qryExam"), {}, Database::Access::ReadOnly);
}

// Beside the school above: names that differ in letter case only, marks that tie at 0 and
// below, students whose keys lie far from the others, and marks whose student, grade, exam or
// subject does not exist, whose key is empty or the largest or smallest there is (none of them
// listed).
QString readAllSql()
{
    return QStringLiteral(R"SQL(
INSERT INTO tblClass (班级名称) VALUES ('Class a'), ('class A');
INSERT INTO tblStudent (ID, 学号, 名字, ClassID, YearID) VALUES
  (1000000, '99', 'amy', 4, 1), (1000001, '13', 'Amy', 5, 2), (1000002, '14', '无年级', 1, 7);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES
  (1000000, 1, 1, 0), (1000001, 1, 1, -0.0), (1000001, 2, 1, 80), (7, 2, 3, -5), (8, 3, 3, 0),
  (1000002, 1, 1, 80), (99, 1, 1, 80), (1, 9, 1, 80), (1, 1, 9, 80), (NULL, 1, 1, 80), (2, NULL, 3, 70),
  (1000000, 2, 2, NULL), (1000001, 3, 4, 100), (1, 1, 9223372036854775807, 80), (1, 1, -9223372036854775807, 80);
)SQL");
}

} // namespace

class TestMarkList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(schoolSql()); }
    void cleanup() { m_db.reset(); }

    // Marks recorded one after another, new ones and overwrites, each placed among the rows
    // shown (with a grid model watching): the list equals a read of every mark after each.
    void placedListEqualsAFullRead()
    {
        const RecordSetPtr shown = everyMark();
        RecordSetModel model;
        model.setRecordSet(shown);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        shown->setAbsolutePosition(3);
        const QVariant currentStudent = shown->Fields(QStringLiteral("ID"));
        const QVariant currentExam = shown->Fields(QStringLiteral("ExamID"));

        QRandomGenerator rnd(20261224);
        const QStringList subjects { QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语") };
        const QStringList exams { QStringLiteral("期中"), QStringLiteral("期末"), QStringLiteral("月考") };
        int overwrites = 0;
        for (int i = 0; i < 300; ++i) {
            const qint64 student = 1 + rnd.bounded(12);
            // Now and then 缺考 or 免考, which takes a mark's row out of the list, or gives a row back.
            const int kind = int(rnd.bounded(12));
            const QString mark = kind == 0 ? QStringLiteral("缺考")
                : kind == 1                ? QStringLiteral("免考")
                            : QString::number(70 + 5 * rnd.bounded(5)) + (rnd.bounded(2) ? QStringLiteral(".5") : "");
            MarkEntry::Written written;
            const auto outcome = MarkEntry::Record(
                CurrentDb(), ChangeContext::Tool(), student, subjects[int(rnd.bounded(3))], exams[int(rnd.bounded(3))],
                mark, [] { return true; }, &written);
            QVERIFY(outcome == MarkEntry::Outcome::Inserted || outcome == MarkEntry::Outcome::Overwritten);
            overwrites += written.overwrote ? 1 : 0;
            MarkList::Change change { student, written.examId, written.subjectId, std::nullopt };
            if (written.overwrote)
                change.previousMark = written.previousMark;
            QVERIFY2(MarkList::Place(CurrentDb(), *shown, change), qPrintable(QStringLiteral("mark %1").arg(i)));
            QString why;
            QVERIFY2(SameRows(*shown, *everyMark(), &why), qPrintable(QStringLiteral("mark %1: %2").arg(i).arg(why)));
        }
        QVERIFY(overwrites > 50); // both kinds came up often
        // The grid's current row stayed on its record while rows came and went around it.
        QCOMPARE(shown->Fields(QStringLiteral("ID")), currentStudent);
        QCOMPARE(shown->Fields(QStringLiteral("ExamID")), currentExam);
    }

    // An empty mark overwritten, and a mark of a student whose class is gone (not listed).
    void emptyAndUnlistedMarks()
    {
        const RecordSetPtr shown = everyMark();
        const auto record = [&](qint64 student, const char* subject, const char* exam, const char* mark) {
            MarkEntry::Written w;
            MarkEntry::Record(
                CurrentDb(), ChangeContext::Tool(), student, QString::fromUtf8(subject), QString::fromUtf8(exam),
                QString::fromLatin1(mark), [] { return true; }, &w);
            MarkList::Change change { student, w.examId, w.subjectId, std::nullopt };
            if (w.overwrote)
                change.previousMark = w.previousMark;
            return MarkList::Place(CurrentDb(), *shown, change);
        };
        QVERIFY(record(3, "数学", "期中", "75"));
        QVERIFY(record(12, "语文", "期中", "99"));
        QString why;
        QVERIFY2(SameRows(*shown, *everyMark(), &why), qPrintable(why));
    }

    // Every mark read as keys and names and joined here gives, cell by cell, the rows, order,
    // kinds and columns of a read of the view, on the loader's kind of connection.
    void readAllEqualsTheView_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("the school") << QString();
        QTest::newRow("keys and names that are gone or far apart") << readAllSql();
        QTest::newRow("no mark") << QStringLiteral("DELETE FROM tblExam;");
        // Every student, exam and subject, marks from few values with and without a fraction.
        QStringList many;
        QRandomGenerator rnd(20270102);
        for (int student = 1; student <= 12; ++student)
            for (int exam = 1; exam <= 4; ++exam)
                for (int subject = 1; subject <= 3; ++subject)
                    many << QStringLiteral("(%1, %2, %3, %4)")
                                .arg(student)
                                .arg(subject)
                                .arg(exam)
                                .arg(rnd.bounded(8) == 0 ? QStringLiteral("NULL")
                                                         : QString::number(60 + rnd.bounded(80) * 0.5));
        QTest::newRow("a mark for every key")
            << QStringLiteral(
                   "DELETE FROM tblExam; INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES %1;")
                   .arg(many.join(QStringLiteral(", ")));
        // The file engine keeps a text or bytes where a number belongs; it orders them after
        // every number.
        if (TestEngines::current() == TestEngines::Kind::Sqlite) {
            QTest::newRow("marks stored as text") << readAllSql()
                    + QStringLiteral("UPDATE tblExam SET Mark = '缺考' WHERE StudentID = 2 AND ExamID = 1;"
                                     "UPDATE tblExam SET Mark = X'00' WHERE StudentID = 4;");
        }
    }
    void readAllEqualsTheView()
    {
        QFETCH(QString, sql);
        if (!sql.isEmpty())
            m_db->exec(sql);
        const auto engine = openEngine(m_db->location(), Engine::OpenMode::BackgroundRead);
        const RecordSetPtr read = RecordSet::ReadOnly(MarkList::ReadAll(*engine));
        const RecordSetPtr view = RecordSet::ReadOnly(engine->query(QStringLiteral("SELECT * FROM qryExam"), {}));
        QVERIFY(!engine->inTransaction());
        QString why;
        QVERIFY2(SameRows(*read, *view, &why), qPrintable(why));
        QCOMPARE(read->table().columnCount(), view->table().columnCount());
        for (int c = 0; c < view->table().columnCount(); ++c) {
            const ResultTable::Column& a = read->table().columns()[c];
            const ResultTable::Column& b = view->table().columns()[c];
            QCOMPARE(QStringList({ a.name, a.table, a.origin, a.declType }),
                     QStringList({ b.name, b.table, b.origin, b.declType }));
        }
        // What the window shows: the same rows as CurrentDb reads them.
        QVERIFY2(SameRows(*read, *everyMark(), &why), qPrintable(why));
    }

    // A mark changed on another computer since the rows were read: the old row is not where the
    // mark it was said to have puts it, and the list is left for a read of every mark.
    void aRowNotWhereItBelongsIsRefused()
    {
        const RecordSetPtr shown = everyMark();
        const int before = shown->RecordCount();
        m_db->exec(QStringLiteral("UPDATE tblExam SET Mark = 60 WHERE StudentID = 4 AND ExamID = 2"));
        MarkEntry::Written w;
        MarkEntry::Record(
            CurrentDb(), ChangeContext::Tool(), 4, QStringLiteral("语文"), QStringLiteral("期末"), QStringLiteral("95"),
            [] { return true; }, &w);
        QCOMPARE(w.previousMark->toDouble(), 60.0);
        QVERIFY(!MarkList::Place(CurrentDb(), *shown, { 4, w.examId, w.subjectId, w.previousMark }));
        QCOMPARE(shown->RecordCount(), before);
    }
};

QTEST_GUILESS_MAIN(TestMarkList)
#include "tst_marklist.moc"
