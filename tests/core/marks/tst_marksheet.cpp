// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/marks/MarkSheet.h"
#include "tests/support/ServiceRace.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

#include <memory>

namespace {

const ChangeContext kSheet { QStringLiteral("王老师"), QStringLiteral("office-1"), QStringLiteral("成绩表录入") };

using Cell = MarkSheet::Cell;

// 初一一班 of the small school: 1001 张三, 1002 李四, 1003 王五 (rows 0-2); 语文, 数学 (columns 0-1).
MarkSheet load(const QString& exam = QStringLiteral("期中"))
{
    QString error;
    MarkSheet sheet = MarkSheet::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("一班"), exam, &error);
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return sheet;
}

QVariant stored(qint64 student, qint64 subject, qint64 exam)
{
    return CurrentDb().queryValue(
        QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
        { student, subject, exam });
}

int count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toInt();
}

} // namespace

class TestMarkSheet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void loadsTheClassByStudentNumber()
    {
        const MarkSheet sheet = load();
        QCOMPARE(sheet.students().size(), 3);
        QCOMPARE(sheet.students()[2].number, QStringLiteral("1003"));
        QCOMPARE(sheet.subjects().size(), 2);
        QCOMPARE(sheet.subjects()[1].name, QStringLiteral("数学"));
        QCOMPARE(sheet.loaded({ 1, 1 }), MarkSheet::Mark(95.5));
        QCOMPARE(sheet.loaded({ 2, 1 }), MarkSheet::Mark(75));
        QCOMPARE(load(QStringLiteral("期末")).loaded({ 0, 1 }), MarkSheet::Mark());

        QString error;
        MarkSheet::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("九班"), QStringLiteral("期中"), &error);
        QCOMPARE(error, QStringLiteral("没有名为“九班”的班级，请从列表中选择。"));
    }

    void savesAddsChangesAndDeletesWithTheirRecord()
    {
        MarkSheet sheet = load(QStringLiteral("期末"));
        const MarkSheet::SaveResult r = sheet.Save(CurrentDb(),
                                                   { { Cell { 0, 0 }, 89.0 },
                                                     { Cell { 0, 1 }, 70.0 },
                                                     { Cell { 1, 0 }, MarkSheet::Mark() },
                                                     { Cell { 2, 1 }, MarkSheet::Mark() } },
                                                   kSheet);
        QVERIFY(r.saved());
        QCOMPARE(r.changed, 1);
        QCOMPARE(r.added, 1);
        QCOMPARE(r.deleted, 1); // 1003 had no 数学 mark in 期末: nothing to delete
        QCOMPARE(stored(1, 1, 2).toDouble(), 89.0);
        QCOMPARE(stored(1, 2, 2).toDouble(), 70.0);
        QVERIFY(stored(2, 1, 2).isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '成绩表录入'")), 3);
        QCOMPARE(sheet.loaded({ 0, 0 }), MarkSheet::Mark(89));
        QCOMPARE(sheet.loaded({ 1, 0 }), MarkSheet::Mark());
    }

    // Another computer changed 李四's 数学 (and added 王五's 语文 in 期末) after the sheet was read:
    // the save writes nothing and shows what was read, what is stored and what was typed.
    void aMarkChangedMeanwhileIsNeverOverwrittenSilently_data()
    {
        QTest::addColumn<bool>("keepMine");
        QTest::newRow("the user keeps theirs") << true;
        QTest::newRow("the user takes the stored mark") << false;
    }
    void aMarkChangedMeanwhileIsNeverOverwrittenSilently()
    {
        QFETCH(bool, keepMine);
        MarkSheet sheet = load();
        m_db->exec(QStringLiteral("UPDATE tblExam SET Mark = 50 WHERE StudentID = 2 AND SubjectID = 2 AND ExamID = 1"));
        QHash<Cell, MarkSheet::Mark> edits { { Cell { 1, 1 }, 99.0 }, { Cell { 0, 0 }, 91.0 } };
        MarkSheet::SaveResult r = sheet.Save(CurrentDb(), edits, kSheet);
        QVERIFY(!r.saved());
        QCOMPARE(r.conflicts.size(), 1);
        const MarkSheet::Conflict c = r.conflicts.first();
        QCOMPARE(c.cell, (Cell { 1, 1 }));
        QCOMPARE(c.loaded, MarkSheet::Mark(95.5));
        QCOMPARE(c.stored, MarkSheet::Mark(50));
        QCOMPARE(c.mine, MarkSheet::Mark(99));
        QCOMPARE(stored(1, 1, 1).toDouble(), 90.0); // the other edit waits too
        // The sheet wrote no row of the record (a server records the other computer's change).
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '成绩表录入'")), 0);

        if (!sheet.Resolve(c, keepMine))
            edits.remove(c.cell);
        r = sheet.Save(CurrentDb(), edits, kSheet);
        QVERIFY(r.saved());
        QCOMPARE(stored(2, 2, 1).toDouble(), keepMine ? 99.0 : 50.0);
        QCOMPARE(stored(1, 1, 1).toDouble(), 91.0);
        QCOMPARE(sheet.loaded({ 1, 1 }), MarkSheet::Mark(keepMine ? 99 : 50));
    }

    void aSaveThatCannotBeDoneWritesNothing()
    {
        MarkSheet sheet = load();
        // The full mark of 语文 lowered to 80 on another computer.
        m_db->exec(QStringLiteral("INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线) "
                                  "VALUES (1, 80, 48, 68, 32)"));
        MarkSheet::SaveResult r = sheet.Save(CurrentDb(), { { Cell { 0, 0 }, 79.0 }, { Cell { 1, 0 }, 85.0 } }, kSheet);
        QVERIFY(r.outOfRange);
        QCOMPARE(*r.outOfRange, (Cell { 1, 0 }));
        // 王五 deleted on another computer, with his marks.
        m_db->exec(QStringLiteral("DELETE FROM tblExam WHERE StudentID = 3; DELETE FROM tblStudent WHERE ID = 3"));
        r = sheet.Save(CurrentDb(), { { Cell { 0, 0 }, 79.0 }, { Cell { 2, 1 }, 70.0 } }, kSheet);
        QCOMPARE(r.goneRow, std::optional<int>(2));
        QCOMPARE(stored(1, 1, 1).toDouble(), 90.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = 3")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '成绩表录入'")), 0);
    }

    // Two computers read the same mark and save it at once: one writes, the other is shown the
    // conflict, unless it read the mark the first one wrote. Never do both overwrite what they read.
    void twoComputersSavingTheSameCell()
    {
        CloseDatabase();
        const QStringList call { QStringLiteral("--times"), QStringLiteral("20"),   QStringLiteral("sheet-save"),
                                 QStringLiteral("初一"),    QStringLiteral("一班"), QStringLiteral("期中"),
                                 QStringLiteral("0"),       QStringLiteral("1") };
        const QList<WorkerRun> runs = RaceWorkers(
            m_db->path(),
            { call + QStringList { QStringLiteral("%1") }, call + QStringList { QStringLiteral("%1.5") } });
        int conflicts = 0;
        const QString broken = OneSaveWinsEachRound(runs, 20, &conflicts);
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
        qInfo("conflicts: %d of 40 saves", conflicts);
        UseDatabase(m_db->location());
        // One row of the record per mark written, and no more.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), 40 - conflicts);
    }
};

QTEST_GUILESS_MAIN(TestMarkSheet)
#include "tst_marksheet.moc"
