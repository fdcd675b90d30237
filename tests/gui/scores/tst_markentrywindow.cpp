// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Banner.h"
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/data/RecordSetLoader.h"
#include "core/db/Engine.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "core/marks/MarkEntry.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/Messages.h"
#include "gui/scores/MarkEntryWindow.h"
#include "gui/scores/StudentFilterPanel.h"
#include "tests/support/AnalysisFixture.h"
#include "tests/support/FailingVfs.h"
#include "tests/support/MdiHost.h"
#include "tests/support/SameRows.h"
#include "tests/support/ScoreWindowDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

#include <memory>

class TestFrmExam : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;

    MarkEntryWindow* open() { return m_host->open(new MarkEntryWindow); }
    static QVariant markOf(int student, int subject, int exam)
    {
        return CurrentDb().queryValue(
            QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
            { student, subject, exam });
    }
    static int marks() { return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(); }
    // DgCj fills itself in the background; true once it shows what the database holds.
    static bool marksShown(const ScoreWindowDriver& d)
    {
        return !d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading()
            && d.rows(QStringLiteral("DgCj")) >= 0;
    }
    // The mark DgCj shows for a student, exam and subject; null when it shows none.
    static QVariant shownMark(const ScoreWindowDriver& d, int student, const QString& exam, const QString& subject)
    {
        const RecordSetPtr rs = d.grid(QStringLiteral("DgCj"))->recordSet();
        for (int r = 0; rs && r < rs->RecordCount(); ++r)
            if (rs->valueAt(r, rs->FieldIndex(QStringLiteral("ID"))).toInt() == student
                && rs->textAt(r, rs->FieldIndex(QStringLiteral("考试名称"))) == exam
                && rs->textAt(r, rs->FieldIndex(QStringLiteral("科目"))) == subject)
                return rs->valueAt(r, rs->FieldIndex(QStringLiteral("Mark")));
        return {};
    }
    // Picks the student, exam and subject and types the mark.
    static void enter(const ScoreWindowDriver& d, const QString& studentNo, const QString& exam, const QString& subject,
                      const QString& mark)
    {
        if (studentNo == QLatin1String("-")) {
            // Nobody to pick: a filter that lists no student (初二 has no 二班).
            d.type(QStringLiteral("usrYear"), QStringLiteral("初二"));
            d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
            d.click(QStringLiteral("Command1"));
        } else if (!studentNo.isEmpty()) {
            d.pickRow(QStringLiteral("Dg"), d.rowOfStudent(QStringLiteral("Dg"), studentNo));
        }
        d.type(QStringLiteral("usrExam"), exam);
        d.type(QStringLiteral("usrSubject"), subject);
        d.type(QStringLiteral("UsrText1"), mark);
        d.click(QStringLiteral("isButton1"));
    }

    // The first value the file holds, as another program opening it finds it (a rollback that a failed
    // write left behind is completed first); the test stops when the file is not sound.
    QVariant inFile(const QString& sql, const QVariantList& params = {}) const
    {
        auto engine = createSqliteEngine();
        engine->open(m_db->path());
        const QString damage = engine->integrityCheck();
        if (!damage.isEmpty())
            qFatal("the file is damaged: %s", qPrintable(damage));
        const auto rows = engine->query(sql, params);
        return rows->rowCount() ? rows->value(0, 0) : QVariant();
    }
    QVariant storedMark(int student, int subject, int exam) const
    {
        return inFile(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
                      { student, subject, exam });
    }

private slots:
    void initTestCase() { FailingVfs::Install(); }
    void init()
    {
        m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql());
        session() = Session {};
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("2");
        m_host = std::make_unique<MdiHost>();
    }
    void cleanup()
    {
        // A combo left with a text it does not list asks about it when the window goes.
        ScriptedMessages closing;
        m_host.reset();
        m_db.reset();
    }

    void ordinaryUserNeverSeesIt()
    {
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        QVERIFY(!open());
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("权限不足,无法完成此动作!") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QVERIFY(m_host->area().subWindowList().isEmpty());
    }

    void opensWithEveryStudentAndMark()
    {
        ScriptedMessages boxes;
        MarkEntryWindow* w = open();
        QVERIFY(w);
        const ScoreWindowDriver d(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("成绩录入")));
        QCOMPARE(d.rows(QStringLiteral("Dg")), 8);
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 24);
        QCOMPARE(d.grid(QStringLiteral("DgCj"))->recordSet()->valueAt(0, 8).toDouble(), 300.0); // best mark first
        const QList<QPair<const char*, const char*>> captions { { "Label1", "年级" },    { "Label3", "班级" },
                                                                { "Command1", "筛选" },  { "Command2", "返回" },
                                                                { "Label2(0)", "考试" }, { "Label2(1)", "科目" },
                                                                { "Label2(2)", "成绩" }, { "isButton1", "成绩录入" } };
        for (const auto& [name, caption] : captions)
            QCOMPARE(d.text(QString::fromLatin1(name)), QString::fromUtf8(caption));
        QCOMPARE(d.text(QStringLiteral("lblStudent")), QStringLiteral("张三")); // the current row
        QVERIFY(d.child<TextField>(QStringLiteral("UsrText1"))->isNumber());
        QCOMPARE(d.entries(QStringLiteral("usrExam")), (QStringList { "期中", "期末", "班级联考" }));
        QCOMPARE(d.entries(QStringLiteral("usrSubject")), (QStringList { "语文", "数学" }));
        // The filter's boxes offer "any" first.
        QCOMPARE(d.entries(QStringLiteral("usrYear")), (QStringList { "", "初一", "初二", "初 二" }));
        QCOMPARE(d.entries(QStringLiteral("usrClass")), (QStringList { "", "一班", "二班", "三班" }));
        QVERIFY(boxes.boxes().isEmpty());
    }

    // Each combo given puts its condition, an empty one none (both offer the empty choice).
    void filterAppliesTheConditionsGiven_data()
    {
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("klass");
        QTest::addColumn<int>("rows");
        QTest::newRow("grade and class") << "初一"
                                         << "一班" << 3;
        QTest::newRow("other class") << "初一"
                                     << "二班" << 2;
        QTest::newRow("a grade alone") << "初一"
                                       << "" << 6;
        QTest::newRow("a class alone") << ""
                                       << "一班" << 5;
        QTest::newRow("neither") << ""
                                 << "" << 8;
        QTest::newRow("names with a blank") << "初 二"
                                            << "一班" << 1;
        QTest::newRow("text that looks like a filter") << "初一"
                                                       << "一班' OR '1'='1" << 0;
    }
    void filterAppliesTheConditionsGiven()
    {
        QFETCH(QString, grade);
        QFETCH(QString, klass);
        QFETCH(int, rows);
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        d.type(QStringLiteral("usrYear"), grade);
        d.type(QStringLiteral("usrClass"), klass);
        d.click(QStringLiteral("Command1"));
        QCOMPARE(d.rows(QStringLiteral("Dg")), rows);
        QCOMPARE(d.child<LookupCombo>(QStringLiteral("usrYear"))->comboBox()->itemText(0), QString());
        d.click(QStringLiteral("Command2"));
        QCOMPARE(d.rows(QStringLiteral("Dg")), 8);
        // "返回" lists everybody, and the combos say so.
        QCOMPARE(d.text(QStringLiteral("usrYear")), QString());
        QCOMPARE(d.text(QStringLiteral("usrClass")), QString());
        QVERIFY(boxes.boxes().isEmpty());
    }

    // What looks selected is the selection: the first row of a new list, then the row picked;
    // an empty list selects nobody. The mark goes to the student shown as selected.
    void theRowThatLooksSelectedIsTheSelection()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        auto* student = d.child<QLabel>(QStringLiteral("lblStudent"));
        const auto picked
            = [&] { return d.child<StudentFilterPanel>(QStringLiteral("StudentFilterPanel"))->selection(); };
        auto* grid = d.grid(QStringLiteral("Dg"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QVERIFY(picked());
        QCOMPARE(student->text(), grid->ColumnText(4).value_or(QString()));
        QCOMPARE(*picked()->student, grid->recordSet()->Fields(QStringLiteral("ID")).toLongLong());
        d.pickRow(QStringLiteral("Dg"), d.rowOfStudent(QStringLiteral("Dg"), QStringLiteral("1002")));
        QCOMPARE(student->text(), QStringLiteral("李四"));
        QCOMPARE(picked()->student, 2);
        d.type(QStringLiteral("usrYear"), QStringLiteral("初一"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
        d.click(QStringLiteral("Command1"));
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(student->text(), QStringLiteral("赵六"));
        QCOMPARE(picked()->student, 4);
        enter(d, QStringLiteral("-"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("80"));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("请您先选择以上列表中的学生!"));
        QVERIFY(!picked());
        QCOMPARE(student->text(), QString());
        d.type(QStringLiteral("usrYear"), QStringLiteral("初一"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
        d.click(QStringLiteral("Command1"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("更新成功"));
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = 4 AND SubjectID = 2 AND "
                                                "ExamID = 2"))
                     .toDouble(),
                 80.0);
    }

    void firstMarkIsInserted()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        enter(d, QStringLiteral("1006"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("77.5"));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("更新成功") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QCOMPARE(markOf(6, 2, 2).toDouble(), 77.5);
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 25);
        QCOMPARE(shownMark(d, 6, QStringLiteral("期末"), QStringLiteral("数学")).toDouble(), 77.5);
        // The choices stay for the next mark of the same student.
        QCOMPARE(d.text(QStringLiteral("usrExam")), QStringLiteral("期末"));
        QCOMPARE(d.text(QStringLiteral("UsrText1")), QStringLiteral("77.5"));
        QCOMPARE(d.text(QStringLiteral("lblStudent")), QStringLiteral("孙八"));
    }

    // 缺考 chosen beside the mark box: the mark box takes nothing, an existing mark is replaced
    // after the question and leaves DgCj, the state is stored; a mark then replaces the state.
    void absentIsRecordedInPlaceOfAMark()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        QTRY_VERIFY(marksShown(d));
        auto* kind = d.child<QComboBox>(QStringLiteral("cboMarkKind"));
        kind->setCurrentIndex(kind->findText(QStringLiteral("缺考")));
        QVERIFY(!d.child<TextField>(QStringLiteral("UsrText1"))->isEnabled());
        boxes.answer(MessageAnswer::Yes);
        d.pickRow(QStringLiteral("Dg"), d.rowOfStudent(QStringLiteral("Dg"), QStringLiteral("1001")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("语文"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(boxes.prompts(),
                 (QStringList { QStringLiteral("该学生已经录入一次考试信息,是否覆盖?"),
                                QStringLiteral("更新成功：已记为缺考") }));
        QVERIFY(markOf(1, 1, 1).isNull());
        QCOMPARE(
            CurrentDb().queryValue(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 1")).toString(),
            QStringLiteral("缺考"));
        QTRY_COMPARE(d.rows(QStringLiteral("DgCj")), 23);
        QVERIFY(shownMark(d, 1, QStringLiteral("期中"), QStringLiteral("语文")).isNull());

        kind->setCurrentIndex(0);
        d.type(QStringLiteral("UsrText1"), QStringLiteral("66"));
        boxes.clear();
        boxes.answer(MessageAnswer::Yes);
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("更新成功"));
        QCOMPARE(markOf(1, 1, 1).toDouble(), 66.0);
        QVERIFY(CurrentDb().queryValue(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 1")).isNull());
        QTRY_COMPARE(d.rows(QStringLiteral("DgCj")), 24);
    }

    void overwriteAsksFirst()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        boxes.answer(MessageAnswer::No);
        enter(d, QStringLiteral("1001"), QStringLiteral("期中"), QStringLiteral("语文"), QStringLiteral("66"));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("该学生已经录入一次考试信息,是否覆盖?") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::QuestionYesNo);
        QCOMPARE(markOf(1, 1, 1).toDouble(), 90.0);

        boxes.clear();
        boxes.answer(MessageAnswer::Yes);
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(boxes.prompts(),
                 (QStringList { QStringLiteral("该学生已经录入一次考试信息,是否覆盖?"), QStringLiteral("更新成功") }));
        QCOMPARE(markOf(1, 1, 1).toDouble(), 66.0);
        QCOMPARE(marks(), 24);
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(d.grid(QStringLiteral("DgCj"))->recordSet()->RecordCount(), 24);
        QCOMPARE(shownMark(d, 1, QStringLiteral("期中"), QStringLiteral("语文")).toDouble(), 66.0);
    }

    // The marks are read on a connection of their own, so the window is usable at once. Marks
    // recorded before the list arrived are not lost, and a mark another computer recorded
    // meanwhile shows with them.
    void marksArriveInTheBackground()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        QVERIFY(d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading());
        QCOMPARE(d.rows(QStringLiteral("DgCj")), -1); // nothing bound yet
        enter(d, QStringLiteral("1006"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("71"));
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (7, 1, 2, 64)"));
        enter(d, QStringLiteral("1006"), QStringLiteral("期末"), QStringLiteral("语文"), QStringLiteral("72"));
        QCOMPARE(boxes.prompts(), QStringList(2, QStringLiteral("更新成功")));
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 27);
        QCOMPARE(shownMark(d, 6, QStringLiteral("期末"), QStringLiteral("数学")).toDouble(), 71.0);
        QCOMPARE(shownMark(d, 6, QStringLiteral("期末"), QStringLiteral("语文")).toDouble(), 72.0);
        QCOMPARE(shownMark(d, 7, QStringLiteral("期末"), QStringLiteral("语文")).toDouble(), 64.0);
    }

    // A mark recorded here is put among the rows shown where qryExam lists it, without reading
    // every mark again: DgCj comes to equal such a read after every press. A mark that another computer
    // recorded meanwhile brings a read of every mark, at the next press or when the window
    // becomes the active one again.
    void recordedMarksArePlacedAmongTheRows()
    {
        ScriptedMessages boxes;
        for (int i = 0; i < 20; ++i)
            boxes.answer(MessageAnswer::Yes); // every overwrite agreed to
        const ScoreWindowDriver d(open());
        QTRY_VERIFY(marksShown(d));
        const auto* loader = d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"));
        // Empty when DgCj shows what a read of every mark shows, else the first difference.
        const auto differenceFromEveryMark = [&] {
            QString why;
            SameRows(*d.grid(QStringLiteral("DgCj"))->recordSet(),
                     *CurrentDb().openRecordSet(QStringLiteral("qryExam")), &why);
            return why;
        };
        struct Entry
        {
            const char* student;
            const char* exam;
            const char* subject;
            const char* mark;
        };
        // New marks, a tie with an existing one, overwrites upwards, downwards and to the same mark.
        const QList<Entry> entries { { "1006", "期末", "数学", "77.5" }, { "1006", "期末", "语文", "85" },
                                     { "2001", "期末", "语文", "85" },   { "1001", "期中", "语文", "66" },
                                     { "1003", "期末", "语文", "100" },  { "1006", "期末", "数学", "77.5" },
                                     { "3001", "班级联考", "数学", "0" } };
        for (const Entry& e : entries) {
            enter(d, QString::fromLatin1(e.student), QString::fromUtf8(e.exam), QString::fromUtf8(e.subject),
                  QString::fromLatin1(e.mark));
            QVERIFY2(!loader->isLoading(), e.mark);
            QTRY_COMPARE(differenceFromEveryMark(), QString());
        }
        QCOMPARE(boxes.prompts().count(QStringLiteral("更新成功")), entries.size());

        m_db->exec(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (7, 2, 2, 64)"));
        enter(d, QStringLiteral("1005"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("70"));
        QVERIFY(loader->isLoading());
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(differenceFromEveryMark(), QString());

        // Back to this window after another: nothing to read when nobody wrote, every mark when
        // somebody did.
        auto* other = m_host->open(new MdiChild);
        m_host->activate(m_host->find(QStringLiteral("frmExam")));
        QVERIFY(!loader->isLoading());
        m_host->activate(other);
        m_db->exec(QStringLiteral("DELETE FROM tblExam WHERE StudentID = 7"));
        m_host->activate(m_host->find(QStringLiteral("frmExam")));
        QVERIFY(loader->isLoading());
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(differenceFromEveryMark(), QString());
    }

    // After every save DgCj shows the mark just stored as its current row, scrolled into view:
    // placed among the rows shown, under a filter that keeps it, under one that would hide it
    // (the box is emptied then), and read again after another computer wrote.
    void theSavedMarkIsCurrentAndInView()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        QTRY_VERIFY(marksShown(d));
        DataGrid* grid = d.grid(QStringLiteral("DgCj"));
        auto* filter = d.child<QLineEdit>(QStringLiteral("DgCjFilterText"));
        // Fewer rows in view than DgCj holds, so that a mark at the end needs a scroll.
        grid->setFixedHeight(grid->verticalHeader()->defaultSectionSize() * 6);
        const auto current = [&] {
            const RecordSetPtr rs = grid->recordSet();
            const int at = rs->AbsolutePosition();
            if (at < 0 || grid->currentIndex().row() != at)
                return QStringLiteral("(DgCj and its result set disagree)");
            if (!grid->viewport()->rect().intersects(grid->visualRect(grid->currentIndex())))
                return QStringLiteral("(out of view)");
            return QStringLiteral("%1 %2 %3 %4")
                .arg(rs->textAt(at, rs->FieldIndex(QStringLiteral("名字"))),
                     rs->textAt(at, rs->FieldIndex(QStringLiteral("考试名称"))),
                     rs->textAt(at, rs->FieldIndex(QStringLiteral("科目"))),
                     rs->textAt(at, rs->FieldIndex(QStringLiteral("Mark"))));
        };
        enter(d, QStringLiteral("3001"), QStringLiteral("班级联考"), QStringLiteral("数学"), QStringLiteral("1"));
        QTRY_COMPARE(current(), QStringLiteral("吴十 班级联考 数学 1"));
        QCOMPARE(grid->recordSet()->AbsolutePosition(), grid->recordSet()->RecordCount() - 1); // the lowest mark

        filter->setText(QStringLiteral("张三"));
        QCOMPARE(grid->shownRows(), 5);
        enter(d, QStringLiteral("1001"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("61"));
        QTRY_COMPARE(current(), QStringLiteral("张三 期末 数学 61"));
        QCOMPARE(filter->text(), QStringLiteral("张三"));
        QCOMPARE(grid->shownRows(), 6);

        enter(d, QStringLiteral("1002"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("62"));
        QTRY_COMPARE(current(), QStringLiteral("李四 期末 数学 62"));
        QCOMPARE(filter->text(), QString());

        m_db->exec(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (7, 2, 2, 64)"));
        enter(d, QStringLiteral("1003"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("63"));
        QTRY_VERIFY(marksShown(d));
        QTRY_COMPARE(current(), QStringLiteral("王五 期末 数学 63"));
        QCOMPARE(boxes.prompts(), QStringList(4, QStringLiteral("更新成功")));
    }

    // The file takes a write only while nobody reads it. The window's own reading of the marks
    // stops for its write; here that reading would never end by itself.
    void recordingDoesNotWaitForTheWindowsOwnRead()
    {
        m_db->exec(QStringLiteral("DROP VIEW qryExam; CREATE VIEW qryExam AS WITH RECURSIVE n(i) AS "
                                  "(SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) AS ID FROM n, tblClass"));
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        QTest::qWait(50);
        QVERIFY(d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading());
        enter(d, QStringLiteral("1006"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("77"));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("更新成功") });
        QCOMPARE(markOf(6, 2, 2).toDouble(), 77.0);
    }

    // A list that cannot be read is reported with the engine's words; the grid keeps its rows.
    void unreadableMarksAreReported()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        QTRY_VERIFY(marksShown(d));
        m_db->exec(QStringLiteral("DROP VIEW qryExam; CREATE VIEW qryExam AS SELECT * FROM tblGone"));
        enter(d, QStringLiteral("1006"), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("70"));
        QTRY_COMPARE(boxes.prompts().size(), 2);
        QTRY_VERIFY(marksShown(d));
        QCOMPARE(boxes.prompts().first(), QStringLiteral("更新成功"));
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("tblGone")), qPrintable(boxes.lastPrompt()));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 24);
    }

    // The disk fills up while a mark is saved: at the first write the save makes, then at the
    // second, and so on through all of them; on a disk that stays full and on one where the
    // space comes back at once. The window never says "更新成功" for a mark it did not store and
    // says why instead; the file is sound and holds the whole new mark or the old state; with
    // space again the same click saves the mark.
    void fullDiskDuringASave_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("persistent");
        QTest::newRow("new mark, disk stays full") << false << true;
        QTest::newRow("new mark, space comes back") << false << false;
        QTest::newRow("overwritten mark, disk stays full") << true << true;
        QTest::newRow("overwritten mark, space comes back") << true << false;
    }
    void fullDiskDuringASave()
    {
        QFETCH(bool, overwrite);
        QFETCH(bool, persistent);
        // 1001 has 90 in 期中 语文; 1006 has no mark in 期末 数学.
        const QString studentNo = overwrite ? QStringLiteral("1001") : QStringLiteral("1006");
        const QString exam = overwrite ? QStringLiteral("期中") : QStringLiteral("期末");
        const QString subject = overwrite ? QStringLiteral("语文") : QStringLiteral("数学");
        const int student = overwrite ? 1 : 6, subjectId = overwrite ? 1 : 2, examId = overwrite ? 1 : 2;
        const QVariant before = overwrite ? QVariant(90.0) : QVariant();
        const QString question = QStringLiteral("该学生已经录入一次考试信息,是否覆盖?");
        const QString saved = QStringLiteral("更新成功");
        for (int n = 1;; ++n) {
            QVERIFY2(n <= 500, "the save never got past its write points");
            m_db.reset();
            m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql());
            ScriptedMessages boxes;
            MarkEntryWindow* w = open();
            QVERIFY(w);
            const ScoreWindowDriver d(w);
            QVERIFY(QTest::qWaitFor([&] { return marksShown(d); }));
            if (overwrite)
                boxes.answer(MessageAnswer::Yes);
            FailingVfs::FailAt(n, persistent);
            enter(d, studentNo, exam, subject, QStringLiteral("66"));
            const bool failed = FailingVfs::Failed();
            FailingVfs::Disarm();
            QVERIFY(QTest::qWaitFor([&] { return marksShown(d); }));

            QStringList shown = boxes.prompts();
            QCOMPARE(shown.removeAll(question), overwrite ? 1 : 0);
            const QString context = QStringLiteral("write point %1: %2").arg(n).arg(shown.join(QLatin1Char('|')));
            QVERIFY2(shown.size() == 1, qPrintable(context));
            const QVariant stored = storedMark(student, subjectId, examId);
            if (shown.first() == saved) {
                QCOMPARE(stored, QVariant(66.0));
            } else {
                // What failed, then why.
                const QString failure = QStringLiteral("录入成绩失败");
                QVERIFY2(shown.first().startsWith(failure), qPrintable(context));
                QVERIFY2(shown.first().size() > failure.size() + 2, qPrintable(context));
                QCOMPARE(stored, before);
            }
            QCOMPARE(inFile(QStringLiteral("SELECT COUNT(*) FROM tblExam")).toInt(),
                     24 + (overwrite || stored.isNull() ? 0 : 1));
            if (!failed) {
                QCOMPARE(shown.first(), saved);
                break;
            }
            if (shown.first() != saved) {
                // Space again: the window was left usable and the same click saves the mark.
                boxes.clear();
                boxes.answer(MessageAnswer::Yes);
                d.click(QStringLiteral("isButton1"));
                QCOMPARE(boxes.lastPrompt(), saved);
                QCOMPARE(storedMark(student, subjectId, examId), QVariant(66.0));
            }
            delete w->parentWidget();
        }
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("student");
        QTest::addColumn<QString>("exam");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("mark");
        QTest::addColumn<QString>("message");
        QTest::newRow("no mark") << "1006"
                                 << "期末"
                                 << "数学"
                                 << ""
                                 << "必填项,不允许为空!";
        QTest::newRow("no student") << "-"
                                    << "期末"
                                    << "数学"
                                    << "80"
                                    << "请您先选择以上列表中的学生!";
        QTest::newRow("two decimal points") << "1006"
                                            << "期末"
                                            << "数学"
                                            << "8.5.5"
                                            << "成绩“8.5.5”不是一个数字,请重新输入!";
        QTest::newRow("a point alone") << "1006"
                                       << "期末"
                                       << "数学"
                                       << "."
                                       << "成绩“.”不是一个数字,请重新输入!";
        QTest::newRow("above the full mark") << "1006"
                                             << "期末"
                                             << "数学"
                                             << "100.5"
                                             << "成绩“100.5”超出了范围：成绩应在 0 到 100 之间。";
        QTest::newRow("empty subject") << "1006"
                                       << "期末"
                                       << ""
                                       << "80"
                                       << "请先选择科目!";
        QTest::newRow("unknown subject") << "1006"
                                         << "期末"
                                         << "体育"
                                         << "80"
                                         << "没有名为“体育”的科目,请从列表中选择科目!";
        QTest::newRow("empty exam") << "1006"
                                    << ""
                                    << "数学"
                                    << "80"
                                    << "请先选择考试!";
        QTest::newRow("unknown exam") << "1006"
                                      << "期终"
                                      << "数学"
                                      << "80"
                                      << "没有名为“期终”的考试,请从列表中选择考试!";
    }
    void refusals()
    {
        QFETCH(QString, student);
        QFETCH(QString, exam);
        QFETCH(QString, subject);
        QFETCH(QString, mark);
        QFETCH(QString, message);
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        enter(d, student, exam, subject, mark);
        QCOMPARE(boxes.prompts(), QStringList { message });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QCOMPARE(marks(), 24);
    }

    // The student was deleted on another computer after the list was read: no mark is
    // recorded for it, and the window says why.
    void studentGoneMeanwhileGetsNoMark()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open());
        d.pickRow(QStringLiteral("Dg"), d.rowOfStudent(QStringLiteral("Dg"), QStringLiteral("1006")));
        m_db->exec(QStringLiteral("DELETE FROM tblStudent WHERE 学号 = '1006'"));
        enter(d, QString(), QStringLiteral("期末"), QStringLiteral("数学"), QStringLiteral("80"));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。") });
        QCOMPARE(marks(), 24);
    }

    // Another computer records the same mark between the look-up and the write: the write
    // updates that row instead of failing or adding a second one.
    void sameMarkFromTwoComputersLeavesOneRow()
    {
        m_db->exec(QStringLiteral("CREATE TRIGGER otherComputer BEFORE INSERT ON tblExam WHEN NEW.Mark = 61 BEGIN "
                                  "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (NEW.StudentID, "
                                  "NEW.SubjectID, NEW.ExamID, 59); END;"));
        bool asked = false;
        QCOMPARE(MarkEntry::Record(CurrentDb(), ChangeContext::Tool(), 6, QStringLiteral("数学"),
                                   QStringLiteral("期末"), QStringLiteral("61"), [&] { return asked = true; }),
                 MarkEntry::Outcome::Inserted);
        QVERIFY(!asked);
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = 6 AND ExamID = 2"))
                     .toInt(),
                 1);
        QCOMPARE(markOf(6, 2, 2).toDouble(), 61.0);
    }

    void parseMark_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("whole") << "85" << QVariant(85.0);
        QTest::newRow("fraction") << "85.5" << QVariant(85.5);
        QTest::newRow("trailing point") << "85." << QVariant(85.0);
        QTest::newRow("leading point") << ".5" << QVariant(0.5);
        QTest::newRow("two points") << "8.5.5" << QVariant();
        QTest::newRow("point alone") << "." << QVariant();
        QTest::newRow("blank") << " 85" << QVariant();
        QTest::newRow("sign") << "-5" << QVariant();
        QTest::newRow("exponent") << "1e3" << QVariant();
    }
    void parseMark()
    {
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        const auto parsed = MarkEntry::ParseMark(text);
        QCOMPARE(parsed.has_value(), value.isValid());
        if (parsed)
            QCOMPARE(*parsed, value.toDouble());
    }
};

QTEST_MAIN(TestFrmExam)
#include "tst_markentrywindow.moc"
