// SPDX-License-Identifier: GPL-3.0-or-later
// 试卷分析 as a teacher uses it: a grade's paper, then a class's; a grid sorted by a click on its
// heading; the classes coloured against the grade; the export, the print with its preview and
// the PDF report of a class; an exam without a paper.
#include "core/app/Session.h"
#include "gui/reports/PaperAnalysisWindow.h"
#include "gui/reports/ReportTableModel.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/PaperFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/ReportWindowHelpers.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScoreWindowDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/ZipMember.h"

#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Analyses an exam paper in a real window and checks the tables, files and messages that come out.
// The helpers find a grid's model by object name and read its cells as the text a user would see,
// so the expected values are rounded strings and "—" where a figure is undefined. Save dialog,
// print preview and printer choice are replaced by functions in m_world, and a test sets their
// results before it clicks the button that needs them. Each test gets its own database, host and
// set of replaced functions; the temporary directory is shared by the run.
ReportTableModel* modelOf(QWidget* w, const char* grid)
{
    return ReportModelOf(w, grid);
}

void choose(QWidget* w, const char* box, const QString& text)
{
    ChooseInReport(w, box, text);
}

QString cell(const ReportTableModel* m, int r, int c)
{
    return m->data(m->index(r, c)).toString();
}

// Finds a column by its exact heading, so that the tests need not know its position. Gives -1 when
// no heading matches.
int columnOf(const ReportTableModel* m, const QString& heading)
{
    for (int c = 0; c < m->columnCount(); ++c) {
        if (m->headerData(c, Qt::Horizontal).toString() == heading)
            return c;
    }
    return -1;
}

} // namespace

// Two of the tests start from openAndAnalyse; the one for an exam without a paper makes its own
// choices, because that helper is fixed to the exam 期中.
class TestPaperAnalysisWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;
    QTemporaryDir m_dir;
    // The path the replaced save dialog returns. It is read when the dialog is asked for, not when
    // init installs the function, so a test can change it between two clicks.
    QString m_saveTo;
    std::optional<OutsideWorldScope> m_world;

    // Chooses exam, subject, grade and then class, and runs the analysis. 全年级 in the class box
    // stands for the whole grade.
    PaperAnalysisWindow* openAndAnalyse(const QString& klass)
    {
        auto* w = m_host->open(new PaperAnalysisWindow);
        choose(w, "cboExam", QStringLiteral("期中"));
        choose(w, "cboSubject", QStringLiteral("数学"));
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboClass", klass);
        ScoreWindowDriver(w).click(QStringLiteral("btnAnalyse"));
        return w;
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(PaperFixtureSql());
        session() = Session {};
        session().CurrentUserLevel = QStringLiteral("3");
        m_host = std::make_unique<MdiHost>();
        m_world.emplace();
        (*m_world)->saveFileName
            = [this](QWidget*, const QString&, const QString&, const QString&) { return m_saveTo; };
    }
    void cleanup()
    {
        // The windows are destroyed while the replaced functions and the database are still there,
        // so nothing they use goes before them.
        m_host.reset();
        m_world.reset();
        m_db.reset();
    }

    void aGradeThenAClass()
    {
        ScriptedMessages messages;
        PaperAnalysisWindow* w = openAndAnalyse(QStringLiteral("全年级"));
        QVERIFY(w->analysis());
        QCOMPARE(messages.prompts(), QStringList());
        ReportTableModel* items = modelOf(w, "dgItems");
        // Five questions and a last row for the whole paper, 全卷.
        QCOMPARE(items->rowCount(), 6);
        QCOMPARE(cell(items, 2, 0), QStringLiteral("3"));
        QCOMPARE(cell(items, 2, columnOf(items, QStringLiteral("相关系数"))), QStringLiteral("—"));
        QCOMPARE(cell(items, 4, columnOf(items, QStringLiteral("区分度"))), QStringLiteral("0.5500"));
        QCOMPARE(cell(items, 4, columnOf(items, QStringLiteral("区分度评价"))), QStringLiteral("优"));
        QCOMPARE(cell(items, 5, 0), QStringLiteral("全卷"));

        // A click on 相关系数: highest first after a second click, the undefined ones last either way.
        auto* grid = RequiredChild<QTableView>(w, QStringLiteral("dgItems"));
        QHeaderView* header = grid->horizontalHeader();
        const int r = columnOf(items, QStringLiteral("相关系数"));
        // The clicks go to the header's viewport, at the middle of the section: a section starting
        // at 300 and 80 wide is hit at 340. Near its edge a press would begin a resize instead of
        // a sort.
        for (int click = 0; click < 2; ++click)
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(r) + header->sectionSize(r) / 2, header->height() / 2));
        QCOMPARE(header->sortIndicatorSection(), r);
        for (int row = 1; row < 3; ++row)
            QVERIFY(cell(items, row - 1, r).toDouble() >= cell(items, row, r).toDouble());
        for (int row = 3; row < 6; ++row)
            QCOMPARE(cell(items, row, r), QStringLiteral("—"));

        // 一班 scored 0.50 on question 2, the grade 0.61: red, and the difference in its tooltip.
        ReportTableModel* classes = modelOf(w, "dgClasses");
        QCOMPARE(classes->rowCount(), 4);
        QCOMPARE(cell(classes, 0, 0), QStringLiteral("一班"));
        // The tooltip's difference comes from the unrounded values: 0.50 less about 0.6111 is
        // -0.1111, while the two figures as displayed would give only -0.11.
        const QModelIndex q2 = classes->index(0, 3);
        QCOMPARE(cell(classes, 0, 3), QStringLiteral("0.50"));
        const QColor colour = classes->data(q2, Qt::BackgroundRole).value<QColor>();
        QVERIFY(colour.isValid() && colour.red() > colour.green());
        QVERIFY(classes->data(q2, Qt::ToolTipRole).toString().contains(QStringLiteral("-0.1111")));
        QVERIFY(!classes->data(classes->index(3, 3), Qt::BackgroundRole).isValid()); // the grade itself

        // The one-student class.
        choose(w, "cboClass", QStringLiteral("三班"));
        ScoreWindowDriver(w).click(QStringLiteral("btnAnalyse"));
        QCOMPARE(cell(modelOf(w, "dgItems"), 0, columnOf(items, QStringLiteral("人数"))), QStringLiteral("1"));
        ReportTableModel* paper = modelOf(w, "dgPaper");
        // Cronbach's alpha rests on the variance of the total scores between students. A single
        // student has none, so the table shows a dash instead of a number.
        QCOMPARE(cell(paper, 7, 0), QStringLiteral("信度α"));
        QCOMPARE(cell(paper, 7, 1), QStringLiteral("—"));
    }

    // The export has a sheet for each table; the print shows its preview first; the PDF report of
    // 一班 takes one page for five questions.
    void exportPrintAndReport()
    {
        ScriptedMessages messages;
        PaperAnalysisWindow* w = openAndAnalyse(QStringLiteral("一班"));
        m_saveTo = m_dir.filePath(QStringLiteral("分析.xlsx"));
        // The answer is set before the click, because the message comes up while the click is
        // still being handled.
        messages.answer(MessageAnswer::Ok);
        ScoreWindowDriver(w).click(QStringLiteral("btnExport"));
        // An xlsx file is a zip archive whose workbook part lists the sheet names, so that one
        // member is enough to check them.
        const QByteArray book = ZipMember(m_saveTo, QStringLiteral("xl/workbook.xml"));
        for (const char* sheet : { "小题分析", "班级对比", "全卷", "选项分布", "知识点" })
            QVERIFY2(book.contains(QByteArray(sheet)), sheet);

        // The functions below refer to this test's local variables, so nothing may print through
        // them once the test has returned. Returning true lets the printing go on, and the chosen
        // printer writes a PDF so that the text can be read back.
        int previews = 0;
        const QString printed = m_dir.filePath(QStringLiteral("printed.pdf"));
        (*m_world)->previewPrint = [&](QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) {
            ++previews;
            return true;
        };
        (*m_world)->choosePrinter = [&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        };
        ScoreWindowDriver(w).click(QStringLiteral("btnPrint"));
        QCOMPARE(previews, 1);
        const QString text = PdfText::text(printed);
        QVERIFY(text.contains(QStringLiteral("小题分析")) && text.contains(QStringLiteral("克隆巴赫")));

        // The same replaced save dialog now gives the path for the report.
        m_saveTo = m_dir.filePath(QStringLiteral("一班.pdf"));
        messages.answer(MessageAnswer::Ok);
        ScoreWindowDriver(w).click(QStringLiteral("btnReport"));
        QVERIFY(messages.lastPrompt().contains(QStringLiteral("报告已保存")));
        QCOMPARE(PdfText::pages(m_saveTo), 1);
        QVERIFY(PdfText::text(m_saveTo).contains(QStringLiteral("期中 数学 初一 一班 试卷分析")));
    }

    void anExamWithoutAPaperIsSaidSo()
    {
        ScriptedMessages messages;
        auto* w = m_host->open(new PaperAnalysisWindow);
        choose(w, "cboExam", QStringLiteral("期末"));
        choose(w, "cboSubject", QStringLiteral("数学"));
        ScoreWindowDriver(w).click(QStringLiteral("btnAnalyse"));
        QVERIFY(messages.lastPrompt().contains(QStringLiteral("没有试卷")));
        // Without a paper there is no analysis to write out, so the export button has to be
        // disabled.
        QVERIFY(!RequiredChild<QPushButton>(w, QStringLiteral("btnExport"))->isEnabled());
    }
};

QTEST_MAIN(TestPaperAnalysisWindow)
#include "tst_paperanalysiswindow.moc"
