// SPDX-License-Identifier: GPL-3.0-or-later
// The office's daily tasks, each end to end as a user does it in the program's main window: the
// menus open the windows, the boxes are chosen and typed into, the buttons pressed, and what the
// database, the grids and the files hold afterwards is what the office asked for.
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "gui/controls/Messages.h"
#include "gui/import/ImportWindow.h"
#include "gui/reports/ExamStatisticsWindow.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/reports/ScoreSegmentsWindow.h"
#include "gui/reports/ScoreSlipWindow.h"
#include "gui/scores/MarkSheetWindow.h"
#include "gui/session/MainWindow.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/PdfText.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// For queries that give a single number. A value that does not convert reads as 0.
int count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toInt();
}

// The three values fill the question marks in order. The joins are inner ones, so a mark is found
// only if its student, subject and exam exist as well.
QVariant markOf(const QString& number, const QString& subject, const QString& exam)
{
    return CurrentDb().queryValue(
        QStringLiteral("SELECT e.Mark FROM tblExam e JOIN tblStudent s ON s.ID = e.StudentID JOIN tblSubject j ON "
                       "j.ID = e.SubjectID JOIN tblExamInfo i ON i.ID = e.ExamID WHERE s.学号 = ? AND j.科目 = ? AND "
                       "i.考试名称 = ?"),
        { number, subject, exam });
}

// Qt emits activated() for a user's choice but not for setCurrentIndex(), so it is emitted by
// hand; a window may listen to either signal. An entry that is missing fails the test and leaves
// only this helper, not the test function that called it.
void choose(QWidget* w, const char* box, const QString& entry)
{
    auto* c = RequiredChild<QComboBox>(w, QString::fromLatin1(box));
    const int at = c->findText(entry);
    QVERIFY2(at >= 0, qPrintable(entry));
    c->setCurrentIndex(at);
    emit c->activated(at);
}

// Sends a press and a release to the middle of the button, so the click takes the way a user's
// click takes.
void click(QWidget* w, const char* name)
{
    QTest::mouseClick(RequiredChild<QAbstractButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
}

// The cells as the grid displays them, so numbers are compared with their formatting, such as
// "82.00".
QStringList rowOf(const QAbstractItemModel* m, int row)
{
    QStringList cells;
    for (int c = 0; c < m->columnCount(); ++c)
        cells << m->index(row, c).data().toString();
    return cells;
}

} // namespace

// QTest runs init() before and cleanup() after each test function, so every task starts from a new
// database and a new main window and none depends on another having run. The import of the class
// is repeated in each of them.
class TestDailyTasks : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_saved; // where the last file was saved
    std::unique_ptr<TestDatabase> m_db;
    // Optional, like the pointers around it, so that init() and cleanup() decide when it begins
    // and ends, not the life of the test object.
    std::optional<OutsideWorldScope> m_world;
    std::unique_ptr<MainWindow> m_main;

    // 成绩统计, 一分一段表 and 成绩单 ask for a grade and an exam first.
    static void chooseGradeAndExam(QWidget* w, const QString& exam)
    {
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboExam", exam);
    }

    // The window the menu item opens, as the user opens it.
    template <class W> W* open(const char* item)
    {
        // trigger() returns after the action's handler has run, so the window it opened is the
        // active one by then.
        RequiredChild<QAction>(m_main.get(), QString::fromLatin1(item))->trigger();
        QMdiSubWindow* frame = m_main->mdiArea()->activeSubWindow();
        // Null when no window is active or when the active one is of another class, as happens if
        // the item opened nothing and an earlier window is still in front.
        return frame ? qobject_cast<W*>(frame->widget()) : nullptr;
    }
    // Writes a sheet with a title line above the headings, as a school's list may have, and
    // imports its three students. A failed check here ends only this helper; the calling test runs
    // on and fails at its own checks.
    void importStudents()
    {
        const QString students = m_dir.filePath(QStringLiteral("初一二班名单.xlsx"));
        QVERIFY(TestSheets::WriteXlsx(
            students,
            { { QStringLiteral("名单"),
                { { QStringLiteral("初一二班学生名单") },
                  { QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("年级"), QStringLiteral("班级") },
                  { QStringLiteral("1201"), QStringLiteral("江家"), QStringLiteral("初一"), QStringLiteral("二班") },
                  { QStringLiteral("1202"), QStringLiteral("许安"), QStringLiteral("初一"), QStringLiteral("二班") },
                  { QStringLiteral("1203"), QStringLiteral("何平"), QStringLiteral("初一"),
                    QStringLiteral("二班") } } } }));
        auto* w = open<ImportWindow>("mnuImportStudents");
        QVERIFY(w);
        RequiredChild<QLineEdit>(w, QStringLiteral("txtFile"))->setText(students);
        click(w, "cmdRead");
        // init() makes 一班 alone, so 二班 from the sheet does not exist yet and has to be created
        // along with its students.
        RequiredChild<QCheckBox>(w, QStringLiteral("chkCreateMissing"))->setChecked(true);
        click(w, "cmdImport");
    }

private slots:
    void init()
    {
        // A school of one grade, two subjects and two exams; the class comes with the import.
        m_db = std::make_unique<TestDatabase>(
            QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一');"
                           "INSERT INTO tblClass (班级名称) VALUES ('一班');"
                           "INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');"
                           "INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末');"));
        // The scope has to exist before the settings below are made, as they are meant to last for
        // this test and no longer.
        m_world.emplace();
        // Window positions go into the test's own folder, away from the settings of whoever runs
        // the tests.
        outsideWorld().windowStateFile = m_db->folder() + QStringLiteral("windows.ini");
        // Takes the place of the save dialog: keeps the proposed file name but moves it into the
        // temporary folder. The assignment also notes the path in m_saved, where the test finds
        // the file afterwards.
        outsideWorld().saveFileName = [this](QWidget*, const QString&, const QString& proposed, const QString&) {
            return m_saved = m_dir.filePath(QFileInfo(proposed).fileName());
        };
        // Starts from an empty session, so that nothing of the previous test's login remains, and
        // then logs in without the login window.
        session() = Session {};
        session().LoginSucceeded = true;
        session().CurrentUserName = QStringLiteral("教务");
        session().CurrentUserLevel = QStringLiteral("2");
        // One class serves both imports; the name passed to create() tells it which of the two to
        // be.
        MainWindow::registerWindow(QStringLiteral("frmImportStudents"), [](QWidget* p) {
            return ImportWindow::create(QStringLiteral("frmImportStudents"), p);
        });
        MainWindow::registerWindow(QStringLiteral("frmImportMarks"), [](QWidget* p) {
            return ImportWindow::create(QStringLiteral("frmImportMarks"), p);
        });
        MainWindow::registerWindow(QStringLiteral("frmMarkSheet"), [](QWidget* p) { return new MarkSheetWindow(p); });
        MainWindow::registerWindow(QStringLiteral("frmStatistics"),
                                   [](QWidget* p) { return new ExamStatisticsWindow(p); });
        MainWindow::registerWindow(QStringLiteral("frmScoreSegments"),
                                   [](QWidget* p) { return new ScoreSegmentsWindow(p); });
        MainWindow::registerWindow(QStringLiteral("frmScoreSlips"), [](QWidget* p) { return new ScoreSlipWindow(p); });
        // Built after the session and the windows' factories are in place, and really shown, since
        // clicks, typing and focus need a visible window.
        m_main = std::make_unique<MainWindow>();
        m_main->resize(1200, 800);
        m_main->show();
    }
    void cleanup()
    {
        // A window that asks a question while it is being closed gets a Yes, so no box waits for a
        // user who is not there.
        ScriptedMessages closing;
        closing.answer(MessageAnswer::Yes);
        // The order matters: the windows go first, while the outside world and the database they
        // may still use exist.
        m_main.reset();
        m_world.reset();
        m_db.reset();
    }

    // A class from a workbook: its students (their class made with them), then its marks of an
    // exam from the teacher's sheet, 缺考 among them.
    void importAClassFromAWorkbook()
    {
        // Takes the place of message boxes until the test returns and keeps their texts. It has to
        // exist before the import, which ends with a message.
        ScriptedMessages boxes;
        importStudents();
        // Only the start of the message is compared, so what follows the number of students is
        // free to differ.
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("导入完成：新增学生 3 名")),
                 qPrintable(boxes.lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM qryStudent WHERE 班级名称 = '二班'")), 3);

        const QString marks = m_dir.filePath(QStringLiteral("初一二班期中.csv"));
        // The columns 语文 and 数学 carry the names of the subjects init() made. The sheet does not
        // say which exam it is for, so that is chosen in the window below.
        QVERIFY(TestSheets::WriteFile(
            marks,
            QStringLiteral("学号,姓名,语文,数学\n1201,江家,88,92\n1202,许安,缺考,75\n1203,何平,90,80\n").toUtf8()));
        auto* w = open<ImportWindow>("mnuImportMarks");
        RequiredChild<QLineEdit>(w, QStringLiteral("txtFile"))->setText(marks);
        click(w, "cmdRead");
        choose(w, "cboExam", QStringLiteral("期中"));
        click(w, "cmdImport");
        // Three students by two subjects give six entries; 缺考 counts as one of them although it is
        // no mark.
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("导入完成：新增成绩 6 条")),
                 qPrintable(boxes.lastPrompt()));
        QCOMPARE(markOf(QStringLiteral("1201"), QStringLiteral("数学"), QStringLiteral("期中")).toDouble(), 92.0);
        // An absence leaves no number in tblExam, not even 0. It is found as a row of
        // tblMarkState, counted in the next line.
        QVERIFY(markOf(QStringLiteral("1202"), QStringLiteral("语文"), QStringLiteral("期中")).isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkState WHERE State = '缺考'")), 1);
    }

    // A class's marks typed into 成绩表录入 and saved, one of them 缺考.
    void enterMarksInTheMarkSheet()
    {
        ScriptedMessages boxes;
        importStudents();
        auto* w = open<MarkSheetWindow>("mnuMarkSheet");
        QVERIFY(w);
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboClass", QStringLiteral("二班"));
        choose(w, "cboExam", QStringLiteral("期末"));
        click(w, "cmdLoad");
        auto* grid = RequiredChild<QTableView>(w, QStringLiteral("grdSheet"));
        QCOMPARE(grid->model()->rowCount(), 3);
        // Typed cell by cell as in a spreadsheet: digits key by key (the first opens the cell),
        // 缺考 as an input method puts it, Tab to the next.
        const QStringList typed { "85", "90", "85", "70", "缺考", "60" };
        // Goes through the sheet row by row: i / 2 is the student and 2 + i % 2 the subject's
        // column, after two columns that are not typed into. For i = 3 that is row 1, column 3:
        // the 70 of student 1202 in 数学, looked up below.
        for (int i = 0; i < typed.size(); ++i) {
            grid->setCurrentIndex(grid->model()->index(i / 2, 2 + i % 2));
            grid->setFocus();
            // The two encodings agree only for plain ASCII, so digits take this branch and 缺考 the
            // other.
            if (typed[i].toLatin1() == typed[i].toUtf8()) {
                // For "85" the 8 goes to the grid, which opens an editor with it. The editor then
                // has the focus and receives the 5.
                QTest::keyClick(grid, typed[i].at(0).toLatin1());
                QTest::keyClicks(QApplication::focusWidget(), typed[i].mid(1));
            } else {
                // No single key produces 缺考, so the editor is opened by a call and its text set at
                // once. The check stops the test here if what has the focus is not a line edit.
                grid->edit(grid->currentIndex());
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                QVERIFY(editor);
                editor->setText(typed[i]);
            }
            // Sent to the editor, not the grid: Tab there hands the text to the model and closes
            // the editor.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Lets work that the Tab queued run before the next cell is chosen.
            QCoreApplication::processEvents();
        }
        click(w, "cmdSave");
        // The absent student's entry is among the six new ones here, and in the log counted at the
        // end as well.
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("保存成功：新增 6 个、修改 0 个、删除 0 个成绩。"));
        QCOMPARE(markOf(QStringLiteral("1202"), QStringLiteral("数学"), QStringLiteral("期末")).toDouble(), 70.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 来源 = '成绩表录入'")), 6);
    }

    // After an exam: 成绩统计 of the grade (the absent counted apart) and its 一分一段表.
    void statisticsAndScoreSegments()
    {
        ScriptedMessages boxes;
        importStudents();
        // Forgets the import's message, so that the last line of this test can demand that the
        // reports themselves showed none.
        boxes.clear();
        // The numbers follow the order of the inserts in init(): subject 1 is 语文, 2 is 数学, and
        // exam 2 is 期末. The students have the IDs 1 to 3, so their marks are 81, 82 and 83. The
        // last of them is absent in 数学, for which nobody has a mark.
        m_db->exec(QStringLiteral(
            "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) SELECT ID, 1, 2, 80 + ID FROM tblStudent;"
            "INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) SELECT MAX(ID), 2, 2, '缺考' FROM "
            "tblStudent;"));
        auto* stats = open<ExamStatisticsWindow>("mnuStatistics");
        chooseGradeAndExam(stats, QStringLiteral("期末"));
        click(stats, "btnStatistics");
        const auto* m = qobject_cast<ReportTableModel*>(
            RequiredChild<QTableView>(stats, QStringLiteral("dgStatistics"))->model());
        // 二班 (the only class that sat) and the grade, by 语文, 数学 and 总分.
        QCOMPARE(m->rowCount(), 2 * 3);
        // Three marks, nobody absent, and an average of (81 + 82 + 83) / 3 = 82.00.
        QCOMPARE(rowOf(m, 0).mid(0, 5), (QStringList { "二班", "语文", "3", "0", "82.00" }));
        // Without a mark in 数学 the absence still shows, as 0 marks and 1 absent. The average is
        // left out of the comparison.
        QCOMPARE(rowOf(m, 1).mid(0, 4), (QStringList { "二班", "数学", "0", "1" }));

        auto* segments = open<ScoreSegmentsWindow>("mnuScoreSegments");
        chooseGradeAndExam(segments, QStringLiteral("期末"));
        choose(segments, "cboSubject", QStringLiteral("语文"));
        click(segments, "btnStatistics");
        const auto* s = qobject_cast<ReportTableModel*>(
            RequiredChild<QTableView>(segments, QStringLiteral("dgSegments"))->model());
        // Scores run from the highest down, each with its own count and the count so far: one
        // student has 83, and by 81 the running count has reached all three.
        QCOMPARE(rowOf(s, 0), (QStringList { "83", "1", "1" }));
        QCOMPARE(rowOf(s, s->rowCount() - 1), (QStringList { "81", "1", "3" }));
        QVERIFY(boxes.boxes().isEmpty());
    }

    // A class's score slips as a PDF: each student's marks, 缺考 where absent, and the ranks,
    // equal totals sharing one.
    void writeTheClassSlips()
    {
        ScriptedMessages boxes;
        importStudents();
        // All three have 90 in 语文, but only the first two have 80 in 数学; student 1203 is absent
        // there. The totals are therefore 170, 170 and 90.
        m_db->exec(QStringLiteral(
            "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) SELECT ID, 1, 2, 90 FROM tblStudent;"
            "INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) SELECT ID, 2, 2, 80 FROM tblStudent "
            "WHERE 学号 <> '1203';"
            "INSERT INTO tblMarkState (StudentID, SubjectID, ExamID, State) SELECT ID, 2, 2, '缺考' FROM tblStudent "
            "WHERE 学号 = '1203';"));
        auto* w = open<ScoreSlipWindow>("mnuScoreSlips");
        chooseGradeAndExam(w, QStringLiteral("期末"));
        choose(w, "cboClass", QStringLiteral("二班"));
        click(w, "btnMake");
        const auto* m
            = qobject_cast<ReportTableModel*>(RequiredChild<QTableView>(w, QStringLiteral("dgSlips"))->model());
        QCOMPARE(m->rowCount(), 3);
        // The last two cells are ranks. Both agree in every row because 二班 is the only class with
        // students.
        QCOMPARE(rowOf(m, 0).mid(0, 8), (QStringList { "江家", "1201", "二班", "90", "80", "170", "1", "1" }));
        QCOMPARE(rowOf(m, 1).mid(0, 8), (QStringList { "许安", "1202", "二班", "90", "80", "170", "1", "1" }));
        // The absence adds nothing to the total of 90. Two students share rank 1, so the next rank
        // is 3 and not 2.
        QCOMPARE(rowOf(m, 2).mid(0, 8), (QStringList { "何平", "1203", "二班", "90", "缺考", "90", "3", "3" }));
        // Saving asks for a file name, which the function installed in init() answers; m_saved is
        // set by the time the click returns.
        click(w, "btnSavePdf");
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("成绩单已保存到")), qPrintable(boxes.lastPrompt()));
        // Reads the words back out of the file, so the test also shows that the Chinese text can
        // be extracted from the PDF and not just seen on it.
        const QString text = PdfText::text(m_saved);
        QVERIFY(text.contains(QStringLiteral("何平")) && text.contains(QStringLiteral("缺考")));
    }
};

// Supplies main() with a QApplication, which the windows need. The include after it brings in the
// meta-object code for a Q_OBJECT class declared in a source file.
QTEST_MAIN(TestDailyTasks)
#include "tst_dailytasks.moc"
