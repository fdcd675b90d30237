// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/WorkTables.h"
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/services/ParentCodes.h"
#include "gui/controls/DataGrid.h"
#include "gui/masterdata/StudentRecordsWindow.h"
#include "gui/masterdata/StudentSearchWindow.h"
#include "gui/reports/ExamFullMarksDialog.h"
#include "gui/reports/ExamStatisticsWindow.h"
#include "gui/reports/ReportDialogs.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/reports/ScoreSegmentsWindow.h"
#include "gui/reports/ScoreSlipWindow.h"
#include "gui/reports/TrendWindow.h"
#include "gui/session/MainWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/PdfText.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/ReportWindowHelpers.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScoreWindowDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QPrinter>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <memory>
#include <optional>

namespace {

// Drives the report windows over a fixture database and checks the figures in their grids and
// charts, the exported files and the text of the printed PDFs. A test opens a window in the MDI
// host, picks entries and clicks buttons by object name, then reads the result through a table
// model, a chart or the last message. Save dialogs, previews and the choice of a printer go to
// hooks set before each test, which answer from members of the class and count the prints. Modal
// dialogs are answered by a timer queued before the call that opens them.
ReportTableModel* modelOf(QWidget* w, const char* grid)
{
    return ReportModelOf(w, grid);
}

void choose(QWidget* w, const char* box, const QString& text)
{
    ChooseInReport(w, box, text);
}

// Reads the display text in column order, so a position in the list is the model's column number:
// row(m, 0)[13] is the column that sortByColumn(13, ...) sorts.
QStringList row(const ReportTableModel* m, int r)
{
    QStringList out;
    for (int c = 0; c < m->columnCount(); ++c)
        out << m->data(m->index(r, c)).toString();
    return out;
}

// Finds a line by its series name. A name that no series has gives an empty list, so a missing
// line fails the comparison with the expected points instead of passing unnoticed.
QList<QPointF> pointsOf(const QChart* chart, const QString& series)
{
    for (QAbstractSeries* s : chart->series())
        if (s->name() == series)
            return qobject_cast<QLineSeries*>(s)->points();
    return {};
}

} // namespace

// The database, the host and the hooks are made anew around each test, but the object lives for
// the whole run. m_saveTo is not reset in init, so a test that saves a file must set it first.
class TestReportWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;
    // Shared by the tests of a run. The print count restarts in init, so the first print of a test
    // is printed-1.pdf again and replaces that of an earlier test.
    QTemporaryDir m_dir;
    QStringList m_asked; // the suggested paths the save dialog was shown with
    QString m_saveTo; // what the user answers in the save dialog
    int m_printed = 0;
    int m_previewed = 0;
    int m_unpreviewed = 0; // printers chosen without a preview before them
    std::optional<OutsideWorldScope> m_world;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(ReportFixtureSql());
        // The session outlives a single test, so a user level set by the previous one has to be
        // wiped here.
        session() = Session {};
        session().CurrentUserLevel = QStringLiteral("3"); // reports are open to every user
        m_host = std::make_unique<MdiHost>();
        m_asked.clear();
        m_printed = 0;
        m_world.emplace();
        (*m_world)->saveFileName = [this](QWidget*, const QString&, const QString& suggested, const QString&) {
            // The suggestion is kept before the answer is given: a test checks the proposed name
            // in m_asked.last(), while the file itself goes to m_saveTo.
            m_asked << suggested;
            return m_saveTo;
        };
        // The preview is seen and printed; the printer chosen after it is a PDF file of the test's.
        m_previewed = 0;
        m_unpreviewed = 0;
        (*m_world)->previewPrint = [this](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {
            // The paint callback is not run here; the preview is just counted and reported as
            // accepted.
            ++m_previewed;
            return true;
        };
        (*m_world)->choosePrinter = [this](QPrinter& printer, QWidget*) {
            // Compares the counts before this print is added. After one preview and no print, 1 <=
            // 0 is false and nothing is counted; a second print without a preview of its own gives
            // 1 <= 1 and counts.
            m_unpreviewed += m_previewed <= m_printed ? 1 : 0;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(++m_printed)));
            return true;
        };
    }
    void cleanup()
    {
        // Checked after each test, so a print that skipped its preview fails the test that made
        // it. A failure returns here and leaves the resets below to the next init.
        QCOMPARE(m_unpreviewed, 0);
        // The windows go first, while the hooks and the database they work with still exist.
        m_host.reset();
        m_world.reset();
        m_db.reset();
    }

    void statisticsWindow()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(new ExamStatisticsWindow);
        QVERIFY(w);
        QVERIFY(!RequiredChild<QPushButton>(w, QStringLiteral("btnExport"))->isEnabled());
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboExam", QStringLiteral("期中"));
        ScoreWindowDriver(w).click(QStringLiteral("btnStatistics"));
        ReportTableModel* m = modelOf(w, "dgStatistics");
        QCOMPARE(m->rowCount(), 4 * 3); // 3 classes and the grade; 语文, 数学, 总分
        // The -4.06% is the class average against the grade's: 67.5 / (492.5 / 7) - 1. The last
        // field is the place of the class, and the average is field 4, counted from 0.
        QCOMPARE(row(m, 0).join(QLatin1Char('|')),
                 QStringLiteral("一班|语文|4|0|67.50|85.50|39.50|72.50|19.17|75.00%|50.00%|25.00%|-4.06%|2"));
        QVERIFY(RequiredChild<QLabel>(w, QStringLiteral("lblHelp"))->text().contains(QStringLiteral("总体标准差")));

        // Sorted by 平均分, highest first.
        RequiredChild<QTableView>(w, QStringLiteral("dgStatistics"))->sortByColumn(4, Qt::DescendingOrder);
        // UserRole gives the number behind a cell; the display texts would compare as text.
        for (int r = 1; r < m->rowCount(); ++r)
            QVERIFY(m->data(m->index(r - 1, 4), Qt::UserRole).toDouble()
                    >= m->data(m->index(r, 4), Qt::UserRole).toDouble());
        // 名次 ascending: the grade's rows (no place) come last.
        RequiredChild<QTableView>(w, QStringLiteral("dgStatistics"))->sortByColumn(13, Qt::AscendingOrder);
        QCOMPARE(row(m, m->rowCount() - 1)[0], QStringLiteral("全年级"));
        QCOMPARE(row(m, 0)[13], QStringLiteral("1"));

        // The second page: 数学 in bands of 20, the full mark in the top band.
        choose(w, "cboBandSubject", QStringLiteral("数学"));
        // The grid follows the new width without another click on btnStatistics: 100 marks in
        // bands of 20 make five rows.
        RequiredChild<QSpinBox>(w, QStringLiteral("spnBandWidth"))->setValue(20);
        ReportTableModel* bands = modelOf(w, "dgBands");
        QCOMPARE(bands->rowCount(), 5);
        // 数学 in 一班 is 100, 80 and 59.5, so two marks fall here, one on each edge of the band. The
        // last field is the sum over the classes, 2 + 2 + 1.
        QCOMPARE(row(bands, 0).join(QLatin1Char('|')), QStringLiteral("[80,100]|2|2|1|5"));

        // Both pages exported; the name suggested says what is in it.
        m_saveTo = m_dir.filePath(QStringLiteral("统计.xlsx"));
        ScoreWindowDriver(w).click(QStringLiteral("btnExport"));
        QVERIFY(QFile::exists(m_saveTo));
        QVERIFY(m_asked.last().endsWith(QStringLiteral("期中 初一 成绩统计.xlsx")));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("已导出到 %1。").arg(QDir::toNativeSeparators(m_saveTo)));
        // A place that cannot be written: the reason, no success.
        m_saveTo = m_dir.filePath(QStringLiteral("没有/统计.xlsx"));
        ScoreWindowDriver(w).click(QStringLiteral("btnExport"));
        QVERIFY(!messages.lastPrompt().startsWith(QStringLiteral("已导出")));

        ScoreWindowDriver(w).click(QStringLiteral("btnPrint"));
        // One print holds both pages, and it has the bands of 总分 although 数学 is selected in the
        // window.
        const QString printed = PdfText::text(m_dir.filePath(QStringLiteral("printed-1.pdf")));
        QVERIFY(printed.contains(QStringLiteral("期中 初一 成绩统计")));
        QVERIFY(printed.contains(QStringLiteral("期中 初一 总分 分数段")));
    }

    // An exam's own full marks, set from the statistics: the figures follow at once.
    void examFullMarksFromTheStatistics()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(new ExamStatisticsWindow);
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboExam", QStringLiteral("期中"));
        QVERIFY(w->MakeStatistics());
        // A first argument of -1 means the whole grade, a second of -1 the total. The total's full
        // mark is 语文 and 数学 at 100 each; 英语 has no marks in this exam and adds nothing.
        QCOMPARE(w->statistics()->row(-1, -1)->lines.full, 200.0);

        // An ordinary user may look, not set.
        ScoreWindowDriver(w).click(QStringLiteral("btnFullMarks"));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("权限不足,无法完成此动作!"));

        session().CurrentUserLevel = QStringLiteral("2");
        // Set as the last step of the lambda. A failed check in there returns from the lambda
        // only, so the test needs this flag to notice it.
        bool answered = false;
        // The click below does not return until the modal dialog closes, so the answer is queued
        // first and runs inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ExamFullMarksDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // 语文, 数学, 英语: none has its own yet.
            QCOMPARE(dialog->shownLines(),
                     (QList<std::optional<MarkLines>> { std::nullopt, std::nullopt, std::nullopt }));
            dialog->setOwnLines(1, MarkLines { 150, 90, 120, 60 }); // 数学 out of 150 in 期中
            dialog->accept();
            answered = true;
        });
        ScoreWindowDriver(w).click(QStringLiteral("btnFullMarks"));
        QVERIFY(answered);
        QCOMPARE(w->statistics()->row(-1, 1)->lines, (MarkLines { 150, 90, 120, 60 }));
        // 100 for 语文 and the new 150 for 数学, recomputed without another click on btnStatistics.
        QCOMPARE(w->statistics()->row(-1, -1)->lines.full, 250.0);
        // 数学 of 一班: of 100, 80 and 59.5 only 100 reaches 90.
        QCOMPARE(w->statistics()->row(0, 1)->figures.passRate, std::optional<double>(100.0 / 3));

        // A full mark below a stored mark: the dialog stays, the reason shown.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ExamFullMarksDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->setOwnLines(1, MarkLines::Defaults(90));
            dialog->accept();
            QVERIFY(dialog->isVisible());
            QCOMPARE(messages.lastPrompt(), QStringLiteral("数学：已有成绩高达 100 分，满分不能低于它。"));
            // The refused accept left the dialog open; unless it is closed here, the click that
            // opened it does not return.
            dialog->reject();
        });
        ScoreWindowDriver(w).click(QStringLiteral("btnFullMarks"));
        QCOMPARE(w->statistics()->row(-1, 1)->lines.full, 150.0);
    }

    void statisticsNeedAGradeAndAnExam()
    {
        m_db.reset();
        m_db = std::make_unique<TestDatabase>(); // no grades, no exams
        ScriptedMessages messages;
        auto* w = m_host->open(new ExamStatisticsWindow);
        QVERIFY(!w->MakeStatistics());
        QCOMPARE(messages.lastPrompt(), QStringLiteral("请您先选择年级和考试。"));
    }

    void segmentsWindow()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(new ScoreSegmentsWindow);
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboExam", QStringLiteral("期中"));
        choose(w, "cboSubject", QStringLiteral("语文"));
        ScoreWindowDriver(w).click(QStringLiteral("btnStatistics"));
        ReportTableModel* m = modelOf(w, "dgSegments");
        // One row for each whole mark, with fractions cut off: 97.5 counts under 97 and 39.5 under
        // 39, which makes 59 rows.
        QCOMPARE(m->rowCount(), 97 - 39 + 1); // 97.5 down to 39.5, empty scores too
        QCOMPARE(row(m, 0).join(QLatin1Char('|')), QStringLiteral("97|1|1"));
        // The second field counts the marks at this score, the third those from the top down to
        // it, so the last row reaches the 7 who sat the exam.
        QCOMPARE(row(m, m->rowCount() - 1).join(QLatin1Char('|')), QStringLiteral("39|1|7"));
        QCOMPARE(RequiredChild<QLabel>(w, QStringLiteral("lblSummary"))->text(),
                 QStringLiteral("参考人数：7　　最高分：97.5　　最低分：39.5"));

        choose(w, "cboSubject", QStringLiteral("英语"));
        ScoreWindowDriver(w).click(QStringLiteral("btnStatistics"));
        // The same model is refilled, so the pointer taken earlier still serves. Without marks the
        // grid is emptied rather than left with the 语文 rows, and the summary gives the reason.
        QCOMPARE(m->rowCount(), 0);
        QCOMPARE(RequiredChild<QLabel>(w, QStringLiteral("lblSummary"))->text(),
                 QStringLiteral("期中 初一 没有英语成绩。"));

        choose(w, "cboSubject", QStringLiteral("总分"));
        ScoreWindowDriver(w).click(QStringLiteral("btnStatistics"));
        m_saveTo = m_dir.filePath(QStringLiteral("一分一段.xlsx"));
        ScoreWindowDriver(w).click(QStringLiteral("btnExport"));
        QVERIFY(QFile::exists(m_saveTo));
        ScoreWindowDriver(w).click(QStringLiteral("btnPrint"));
        QVERIFY(PdfText::text(m_dir.filePath(QStringLiteral("printed-1.pdf")))
                    .contains(QStringLiteral("期中 初一 总分 一分一段表")));
    }

    // A student picked in the grid: total and ranks per exam, ranks on an axis with 1 at the top.
    void studentTrend()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(TrendWindow::create(QStringLiteral("frmStudentTrend")));
        QVERIFY(w);
        ScoreWindowDriver d(w);
        d.pickRow(QStringLiteral("dg"), d.rowOfStudent(QStringLiteral("dg"), QStringLiteral("1002"))); // 李四
        const QChart* chart = w->chart();
        // x is the position of the exam in the student's own list, y the figure: 144.5 in 期中, then
        // 180 in 期末.
        QCOMPARE(pointsOf(chart, QStringLiteral("总分")), (QList<QPointF> { { 0, 144.5 }, { 1, 180 } }));
        QCOMPARE(pointsOf(chart, QStringLiteral("年级名次")), (QList<QPointF> { { 0, 4 }, { 1, 2 } }));
        QCOMPARE(pointsOf(chart, QStringLiteral("班级名次")), (QList<QPointF> { { 0, 2 }, { 1, 2 } }));
        // The rank axis is the last of the vertical ones. Being reversed, it draws a better place
        // higher.
        const auto* ranks = qobject_cast<QValueAxis*>(chart->axes(Qt::Vertical).last());
        QVERIFY(ranks->isReverse());
        QCOMPARE(ranks->min(), 1.0);
        QCOMPARE(w->figures().rows.size(), 2);
        // The place and the number ranked: fourth of the 7 who sat 期中.
        QCOMPARE(w->figures().cellText(0, 3), QStringLiteral("4/7"));

        // Shown for a student chosen elsewhere (the student record, the search).
        QVERIFY(w->ShowStudent(7)); // 周九, who sat 期末 only
        QCOMPARE(pointsOf(w->chart(), QStringLiteral("总分")), (QList<QPointF> { { 0, 175 } }));
        // An unknown ID returns false and leaves 周九 showing, as the heading printed below
        // confirms.
        QVERIFY(!w->ShowStudent(99));

        m_saveTo = m_dir.filePath(QStringLiteral("走势.png"));
        d.click(QStringLiteral("btnSavePicture"));
        QVERIFY(!QImage(m_saveTo).isNull());
        QCOMPARE(messages.lastPrompt(), QStringLiteral("图片已保存到 %1。").arg(m_saveTo));
        d.click(QStringLiteral("btnPrint"));
        const QString printed = PdfText::text(m_dir.filePath(QStringLiteral("printed-1.pdf")));
        QVERIFY(printed.contains(QStringLiteral("周九（2003）初一 二班 成绩走势")));
    }

    void classTrend()
    {
        auto* w = m_host->open(TrendWindow::create(QStringLiteral("frmClassTrend")));
        ScoreWindowDriver d(w);
        choose(w, "cboSubject", QStringLiteral("语文"));
        d.pickRow(QStringLiteral("dg"),
                  d.rowOfClass(QStringLiteral("dg"), QStringLiteral("初一"), QStringLiteral("一班")));
        QCOMPARE(pointsOf(w->chart(), QStringLiteral("一班平均分")), (QList<QPointF> { { 0, 67.5 }, { 1, 75 } }));
        // The grade's average counts the students with a mark in that exam, so the divisor goes
        // from 7 to 8 between the two points.
        QCOMPARE(pointsOf(w->chart(), QStringLiteral("年级平均分")),
                 (QList<QPointF> { { 0, 492.5 / 7 }, { 1, 613.0 / 8 } }));
        // Another subject redraws the class already picked, with no new click in the grid.
        choose(w, "cboSubject", QStringLiteral("总分"));
        // The first sum is a double already. The second adds whole numbers and needs 4.0 to give
        // 176.25 instead of 176.
        QCOMPARE(pointsOf(w->chart(), QStringLiteral("一班平均分")),
                 (QList<QPointF> { { 0, (185.5 + 144.5 + 60 + 119.5) / 4 }, { 1, (245 + 180 + 150 + 130) / 4.0 } }));
        // The window says how a class is chosen; a grade and a class filtered show it at once,
        // and 返回 leaves no grade showing.
        QVERIFY(d.text(QStringLiteral("lblHint")).contains(QStringLiteral("筛选")));
        d.type(QStringLiteral("usrYear"), QStringLiteral("初一"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
        // Applies the typed filter. The line of 二班 then appears without a row being picked.
        d.click(QStringLiteral("Command1"));
        QCOMPARE(pointsOf(w->chart(), QStringLiteral("二班平均分")).size(), 2);
        d.click(QStringLiteral("Command2"));
        QCOMPARE(d.text(QStringLiteral("usrYear")), QString());
        QCOMPARE(d.text(QStringLiteral("usrClass")), QString());
    }

    // A student without marks: the chart says so, and its rank axis counts in whole ranks.
    void aTrendWithoutMarks()
    {
        m_db->exec(QStringLiteral(
            "INSERT INTO tblStudent (ID, 学号, 名字, YearID, ClassID) VALUES (20, '5001', '新生', 1, 1)"));
        auto* w = m_host->open(TrendWindow::create(QStringLiteral("frmStudentTrend")));
        QVERIFY(w->ShowStudent(20));
        QVERIFY(w->chart()->title().endsWith(QStringLiteral("（还没有成绩）")));
        const auto* ranks = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Vertical).last());
        QCOMPARE(ranks->min(), 1.0);
        // A range from 1 to 1 would have no length to draw, so the axis reaches at least 2 even
        // without a rank.
        QVERIFY(ranks->max() >= 2.0);
        QCOMPARE(ranks->tickType(), QValueAxis::TicksDynamic);
        // The step has to be whole, since a smaller one would label places such as 1.5.
        QVERIFY(ranks->tickInterval() >= 1.0 && ranks->tickInterval() == std::floor(ranks->tickInterval()));
    }

    void slipWindow()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(new ScoreSlipWindow);
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboExam", QStringLiteral("期末"));
        choose(w, "cboCompare", QStringLiteral("期中"));
        RequiredChild<QSpinBox>(w, QStringLiteral("spnPerPage"))->setValue(3);
        ScoreWindowDriver d(w);
        d.click(QStringLiteral("btnMake"));
        ReportTableModel* m = modelOf(w, "dgSlips");
        QCOMPARE(m->rowCount(), 8);
        // Three slips to a page: 8 slips fill pages of 3, 3 and 2.
        QCOMPARE(RequiredChild<QLabel>(w, QStringLiteral("lblCount"))->text(), QStringLiteral("共 8 张，3 页"));

        m_saveTo = m_dir.filePath(QStringLiteral("成绩单.pdf"));
        d.click(QStringLiteral("btnSavePdf"));
        QCOMPARE(PdfText::pages(m_saveTo), 3);
        QVERIFY(m_asked.last().endsWith(QStringLiteral("期末 初一 成绩单.pdf")));
        // A change of place can be printed because 期中 was chosen for comparison above.
        QVERIFY(PdfText::text(m_saveTo).contains(QStringLiteral("后退5名")));
        d.click(QStringLiteral("btnPrint"));
        QCOMPARE(PdfText::pages(m_dir.filePath(QStringLiteral("printed-1.pdf"))), 3);

        // With the parents' codes: each slip carries its student's new code, which opens that
        // student; the paper print is sent to the PDF instead.
        auto* codes = RequiredChild<QCheckBox>(w, QStringLiteral("chkParentCodes"));
        codes->setChecked(true);
        m_saveTo = m_dir.filePath(QStringLiteral("成绩单和查询码.pdf"));
        // The question comes up during the click, so its answer is queued beforehand.
        messages.answer(MessageAnswer::Ok);
        d.click(QStringLiteral("btnSavePdf"));
        QVERIFY2(messages.prompts().contains(
                     QStringLiteral("将为这 8 名学生生成新的家长查询码并印在成绩单上，原来的查询码将失效。是否继续？")),
                 qPrintable(messages.prompts().join(u'|')));
        QList<qint64> opened;
        static const QRegularExpression code(QStringLiteral("家长查询码：([A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4})"));
        // Reads the codes back out of the PDF text and looks them up. One that finds no student
        // becomes 0, so the two checks below mean that eight codes were printed and eight were
        // recognised.
        for (auto it = code.globalMatch(PdfText::text(m_saveTo)); it.hasNext();)
            opened << ParentCodes::Find(CurrentDb(), it.next().captured(1)).value_or(0);
        QCOMPARE(opened.size(), 8);
        QVERIFY(!opened.contains(0));
        d.click(QStringLiteral("btnPrint"));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("附家长查询码的成绩单请先“保存为 PDF”，再打印保存的文件。"));
        codes->setChecked(false);

        // 等级 with shares that do not add up: the reason, nothing made.
        RequiredChild<QCheckBox>(w, QStringLiteral("chkLevels"))->setChecked(true);
        // The comparison cannot be chosen while levels are on.
        QVERIFY(!RequiredChild<QComboBox>(w, QStringLiteral("cboCompare"))->isEnabled());
        // With E at 10 the shares are 15, 35, 35, 10 and 10, together 105. Lowering D to 5 further
        // down brings them to 100.
        RequiredChild<QDoubleSpinBox>(w, QStringLiteral("spnShareE"))->setValue(10);
        QVERIFY(!w->MakeSlips());
        QCOMPARE(messages.lastPrompt(), QStringLiteral("A 到 E 的比例合计为 105%，应为 100%。"));
        RequiredChild<QDoubleSpinBox>(w, QStringLiteral("spnShareD"))->setValue(5);
        choose(w, "cboClass", QStringLiteral("二班"));
        const auto slips = w->MakeSlips();
        QVERIFY(slips);
        QCOMPARE(slips->slips.size(), 3);
        QVERIFY(slips->request.levels);
        QCOMPARE(slips->request.shares.percents, (QList<double> { 15, 35, 35, 5, 10 }));

        // Nobody of the class sat the exam: nothing to make, and the user is told.
        choose(w, "cboExam", QStringLiteral("期中"));
        choose(w, "cboClass", QStringLiteral("三班"));
        RequiredChild<QCheckBox>(w, QStringLiteral("chkLevels"))->setChecked(false);
        // The statement names no exam, so the student's marks in the other exams go too. MakeSlips
        // sees the change without the window being reopened.
        m_db->exec(QStringLiteral("DELETE FROM tblExam WHERE StudentID = 8"));
        QVERIFY(!w->MakeSlips());
        QCOMPARE(messages.lastPrompt(), QStringLiteral("所选的学生在这次考试中没有成绩，没有成绩单可以生成。"));
    }

    // "成绩走势" in the search and in the student record opens the trend of the current student
    // in the main window, listing every student first when the trend's grid is filtered.
    void trendFromTheSearchAndTheRecord()
    {
        ScriptedMessages messages;
        session().CurrentUserLevel = QStringLiteral("1"); // the student record is a record window
        // The main window builds its children from factories registered by name. The trend needs
        // one as well, because cmdTrend opens it there.
        MainWindow::registerWindow(QStringLiteral("frmFind"), [](QWidget* p) { return new StudentSearchWindow(p); });
        MainWindow::registerWindow(QStringLiteral("frmStudent"),
                                   [](QWidget* p) { return new StudentRecordsWindow(p); });
        MainWindow::registerWindow(QStringLiteral("frmStudentTrend"), [](QWidget* p) {
            return TrendWindow::create(QStringLiteral("frmStudentTrend"), p);
        });
        MainWindow main;
        main.show();
        // Opens a window, makes the student with this 学号 current and clicks the trend button.
        // Field 1 of the record set holds the 学号. A failed check in here returns from the lambda
        // only.
        const auto trendOf = [&](const char* from, const QString& number) {
            auto* w = main.OpenChild(QString::fromLatin1(from));
            QVERIFY(w);
            auto* grid = RequiredChild<DataGrid>(w, QStringLiteral("dg"));
            const RecordSetPtr rs = grid->recordSet();
            for (int r = 0; r < rs->RecordCount(); ++r)
                if (rs->textAt(r, 1) == number)
                    grid->setCurrentIndex(grid->model()->index(r, 2));
            ScoreWindowDriver(w).click(QStringLiteral("cmdTrend"));
        };
        trendOf("frmFind", QStringLiteral("1002"));
        auto* trend = qobject_cast<TrendWindow*>(main.openChild(QStringLiteral("frmStudentTrend")));
        QVERIFY(trend);
        QCOMPARE(pointsOf(trend->chart(), QStringLiteral("总分")), (QList<QPointF> { { 0, 144.5 }, { 1, 180 } }));

        // The trend's own grid narrowed to another class: the student is still found.
        ScoreWindowDriver d(trend);
        d.type(QStringLiteral("usrYear"), QStringLiteral("初一"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("三班"));
        d.click(QStringLiteral("Command1"));
        // Else the record lists only the student searched for.
        main.setOpeningItem(QStringLiteral("frmStudent"), {});
        trendOf("frmStudent", QStringLiteral("2001"));
        // Read through the pointer taken after the first request: the second one reuses the open
        // trend window.
        QCOMPARE(pointsOf(trend->chart(), QStringLiteral("总分")), (QList<QPointF> { { 0, 185.5 }, { 1, 135 } }));
        // No message so far, so the filter did not hide the student. This must stand before the
        // search for 9999, which does raise a message.
        QVERIFY(messages.boxes().isEmpty());

        trend->ShowItem(QStringLiteral("9999"));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("找不到学号为 9999 的学生。"));
    }

    // Every print shows its pages first: the preview, painted as they will be printed; closed,
    // nothing is printed.
    void printShowsAPreviewFirst()
    {
        // Puts the default preview back in place of the counting hook from init. The choosePrinter
        // hook stays, so m_printed still tells whether a printer was asked for.
        outsideWorld().previewPrint = OutsideWorld().previewPrint;
        QPrinter printer(QPrinter::HighResolution);
        int painted = 0;
        bool seen = false;
        // Queued before the blocking call below; the preview is then found by object name among
        // the top-level widgets.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QDialog*>(top);
                    dialog && dialog->isVisible() && dialog->objectName() == QStringLiteral("dlgPrintPreview")) {
                    seen = dialog->windowTitle() == QStringLiteral("打印预览");
                    dialog->reject();
                }
            }
        });
        // The painter reports success, so the false result comes from the closed preview and not
        // from failed painting.
        QVERIFY(!PreviewAndPrint(printer, nullptr, [&](QPrinter&) { return ++painted > 0; }));
        QCOMPARE(m_printed, 0); // closed, no printer is asked for
        QVERIFY(seen);
        QVERIFY(painted >= 1);
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
