// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/PaperAnalysisWindow.h"

#include "core/data/Database.h"
#include "core/reports/PaperTables.h"
#include "core/reports/ReportChoices.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportDialogs.h"
#include "gui/reports/ReportOutput.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/scores/ScoreControls.h"
#include "printing/PaperReportRenderer.h"
#include "printing/TableRenderer.h"

#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Loads the marks of one exam's paper, computes an analysis from them and lays it out over several
// tabs, then exports, prints or renders that same result as a PDF. Control runs from the choice
// boxes through Analyse, which replaces m_marks and m_analysis and fills the grids with show().
// The export, print and report actions read m_analysis and do nothing while it is empty, so they
// describe the last successful analysis even if the choice boxes have changed since.
ReportTableModel* modelOf(QTableView* grid)
{
    return qobject_cast<ReportTableModel*>(grid->model());
}

// Below the grade's 得分率 red, above it green, the stronger the further, full at 0.2.
QColor differenceColour(double difference)
{
    // The fade is the value of the two channels other than the main colour, from 255 (white) down
    // to 105. A difference of -0.1 has strength 0.5 and fade 180, so the colour is (255, 180,
    // 180); from -0.2 downwards it stays at (255, 105, 105).
    const double strength = std::min(1.0, std::abs(difference) / 0.2);
    const int fade = int(255 - strength * 150);
    return difference < 0 ? QColor(255, fade, fade) : QColor(fade, 255, fade);
}

} // namespace

PaperAnalysisWindow::PaperAnalysisWindow(QWidget* parent)
    : ReportWindow(QStringLiteral("frmPaperAnalysis"), QStringLiteral("试卷分析"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_exam = addChoice(row, QStringLiteral("Exam"), QStringLiteral("考试"));
    m_subject = addChoice(row, QStringLiteral("Subject"), QStringLiteral("科目"));
    m_grade = addChoice(row, QStringLiteral("Year"), QStringLiteral("年级"));
    m_class = addChoice(row, QStringLiteral("Class"), QStringLiteral("班级"));
    m_analyse = ReportButton(QStringLiteral("btnAnalyse"), QStringLiteral("分析"), this);
    row->addWidget(m_analyse);
    addExportAndPrint(row);
    m_report = ReportButton(QStringLiteral("btnReport"), QStringLiteral("PDF 报告"), this);
    m_report->setToolTip(QStringLiteral("所选班级（或全年级）的试卷分析报告，给任课教师"));
    // Stays disabled until Analyse succeeds, since there is nothing to report before that.
    m_report->setEnabled(false);
    row->addWidget(m_report);
    layout->addLayout(row);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_items = ReportGrid(QStringLiteral("dgItems"), this);
    m_pages->addTab(m_items, QStringLiteral("小题分析"));
    m_classes = ReportGrid(QStringLiteral("dgClasses"), this);
    m_pages->addTab(m_classes, QStringLiteral("班级对比"));
    // One tab holds two grids, so the splitter is its page; m_paper and m_distribution are not
    // pages themselves, and QTabWidget::indexOf would give -1 for them.
    auto* paperPage = new QSplitter(Qt::Horizontal, this);
    m_paper = ReportGrid(QStringLiteral("dgPaper"), paperPage);
    m_distribution = ReportGrid(QStringLiteral("dgDistribution"), paperPage);
    m_pages->addTab(paperPage, QStringLiteral("全卷"));
    m_options = ReportGrid(QStringLiteral("dgOptions"), this);
    m_pages->addTab(m_options, QStringLiteral("选项分布"));
    m_points = ReportGrid(QStringLiteral("dgPoints"), this);
    m_pages->addTab(m_points, QStringLiteral("知识点"));
    auto* definitions = NamedLabel(QStringLiteral("lblDefinitions"),
                                   Papers::PaperAnalysis::Definitions().join(QStringLiteral("\n\n")), this);
    definitions->setWordWrap(true);
    definitions->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    definitions->setTextInteractionFlags(Qt::TextSelectableByMouse);
    definitions->setMargin(8);
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(definitions);
    scroll->setWidgetResizable(true);
    m_pages->addTab(scroll, QStringLiteral("说明"));
    layout->addWidget(m_pages, 1);

    auto* hint = NamedLabel(
        QStringLiteral("lblHint"),
        QStringLiteral(
            "难度 P = 平均分 ÷ 满分（P < 0.4 难，0.4–0.7 中，> 0.7 易）；区分度 D 为前后各 27% 的学生得分率之差"
            "（≥ 0.4 优，0.3–0.4 良，0.2–0.3 尚可，< 0.2 差）；— 为无定义。详见“说明”。"),
        this);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(hint);

    connect(m_analyse, &QPushButton::clicked, this, &PaperAnalysisWindow::Analyse);
    connect(m_export, &QPushButton::clicked, this, &PaperAnalysisWindow::onExport);
    connect(m_print, &QPushButton::clicked, this, &PaperAnalysisWindow::onPrint);
    connect(m_report, &QPushButton::clicked, this, &PaperAnalysisWindow::onReport);
    resize(1100, 720);
}

QString PaperAnalysisWindow::WholeGradeText()
{
    return Papers::PaperAnalysis::WholeGrade();
}

// The whole-grade entry has to stay first, because Analyse takes index 0 of the class box to mean
// no single class. SetChoices keeps a chosen name that is still in the new list.
void PaperAnalysisWindow::fillChoices()
{
    SetChoices(m_subject, Reports::SubjectNames(CurrentDb()));
    SetChoices(m_class, QStringList { WholeGradeText() } + Reports::ClassNamesInOrder(CurrentDb()));
}

bool PaperAnalysisWindow::Analyse()
{
    if (!gradeAndExamChosen())
        return false;
    const QString subject = m_subject->currentText();
    if (subject.isEmpty()) {
        ShowMessage(QStringLiteral("请您先选择科目。"), MessageStyle::Information);
        return false;
    }
    // An empty klass stands for the whole grade; index -1, when the box has no selection, is read
    // the same way.
    const QString klass = m_class->currentIndex() <= 0 ? QString() : m_class->currentText();
    // The load fills a separate object, so m_marks and m_analysis keep their old values if it
    // fails or one of the checks below returns.
    auto marks = std::make_unique<Papers::PaperMarks>();
    if (!GuardDb(QStringLiteral("试卷分析"), [&] {
            *marks = Papers::PaperMarks::Load(CurrentDb(), m_exam->currentText(), subject, m_grade->currentText());
        }))
        return false;
    if (!marks->hasPaper) {
        ShowMessage(QStringLiteral("%1的%2没有试卷和小题成绩。请先在“从表格导入成绩”中选“小题成绩”导入。")
                        .arg(m_exam->currentText(), subject),
                    MessageStyle::Information);
        return false;
    }
    if (marks->students.isEmpty() || (!klass.isEmpty() && marks->classIndex(klass) < 0)) {
        ShowMessage(
            QStringLiteral("%1%2没有学生有这份试卷的小题成绩（缺考的学生没有）。").arg(m_grade->currentText(), klass),
            MessageStyle::Information);
        return false;
    }
    // The old analysis goes before the marks it was computed from, and the new one is computed
    // from the marks in the place where they will stay. Keep this order, so that m_analysis is
    // never paired with marks it was not made from.
    m_analysis.reset();
    m_marks = std::move(marks);
    m_analysis = Papers::PaperAnalysis::Compute(*m_marks, klass);

    show(m_items, modelOf(m_items), Reports::QuestionTable(*m_analysis));
    // Each class's 得分率 against the grade's on the same question.
    QList<std::optional<double>> grade = m_analysis->classes().last().rates;
    // The total follows the question rates, so the list matches the table's columns from column 2
    // on: with 3 questions, columns 2 to 4 compare with grade[0] to grade[2] and column 5 with
    // grade[3].
    grade << m_analysis->classes().last().total;
    // The lambda holds its own copy of the rates, because the model can call it after Analyse has
    // returned. Each analysis sets a new one; otherwise new rows would be compared with the old
    // grade.
    modelOf(m_classes)->setDecoration([grade](const QVariantList& row, int column, int role) -> QVariant {
        const int j = column - 2;
        const QVariant& v = row.value(column);
        // No decoration for the two leading columns, columns past the total, questions without a
        // grade rate, and cells that hold no double.
        if (j < 0 || j >= grade.size() || !grade[j] || v.typeId() != QMetaType::Double)
            return {};
        const double difference = v.toDouble() - *grade[j];
        // Differences under 0.005 get no colour, but still the text. A class at 0.72 against 0.65
        // gets green with a fade of 202 and a text ending in 0.0700.
        if (role == Qt::BackgroundRole)
            return std::abs(difference) < 0.005 ? QVariant() : QVariant(differenceColour(difference));
        return QStringLiteral("与年级之差 %1").arg(difference, 0, 'f', 4);
    });
    show(m_classes, modelOf(m_classes), Reports::ClassRateTable(*m_analysis));
    show(m_paper, modelOf(m_paper), Reports::PaperFiguresTable(*m_analysis));
    show(m_distribution, modelOf(m_distribution), Reports::DistributionTable(*m_analysis));
    show(m_options, modelOf(m_options), Reports::OptionTable(*m_analysis));
    show(m_points, modelOf(m_points), Reports::PointTable(*m_analysis));
    // The tab is disabled, not removed, so the pages keep their positions and a later paper can
    // enable it again.
    m_pages->setTabEnabled(m_pages->indexOf(m_points), m_marks->paper.hasPoints());
    m_pages->setTabEnabled(m_pages->indexOf(m_options), !m_analysis->options().isEmpty());
    m_export->setEnabled(true);
    m_print->setEnabled(true);
    m_report->setEnabled(true);
    return true;
}

void PaperAnalysisWindow::show(QTableView* grid, ReportTableModel* model, const Reports::ReportTable& table)
{
    model->setTable(table);
    // Clears the arrow left from sorting the previous table, so no column is marked as sorted for
    // the new rows.
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->resizeColumnsToContents();
}

QList<Reports::ReportSheet> PaperAnalysisWindow::sheets() const
{
    return m_analysis ? Reports::PaperSheets(*m_analysis) : QList<Reports::ReportSheet> {};
}

void PaperAnalysisWindow::onExport()
{
    if (m_analysis)
        ExportReport(this, sheets(), Reports::PaperTitle(*m_analysis));
}

void PaperAnalysisWindow::onPrint()
{
    if (!m_analysis)
        return;
    QList<Reports::ReportTable> tables;
    for (const Reports::ReportSheet& sheet : sheets()) {
        for (const Reports::ReportTable& t : sheet.tables) {
            // The definitions are recognised by title and skipped wherever a sheet contains them,
            // then added once below, so they print a single time and last.
            if (t.title != Reports::DefinitionsTable().title)
                tables << t;
        }
    }
    tables << Reports::DefinitionsTable();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The lambda is called for the preview and again for the printer, so each call makes a new
    // renderer over the same tables.
    PreviewAndPrint(printer, this, [&](QPrinter& device) { return TableRenderer(tables).paint(device); });
}

void PaperAnalysisWindow::onReport()
{
    if (!m_analysis)
        return;
    const QString path = AskSaveFileName(this, QStringLiteral("保存试卷分析报告"),
                                         FileNameOf(Reports::PaperTitle(*m_analysis)) + QStringLiteral(".pdf"),
                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    const QString error = PaperReportRenderer(*m_analysis).writePdf(path);
    ShowMessage(error.isEmpty() ? QStringLiteral("报告已保存到 %1。").arg(QDir::toNativeSeparators(path)) : error,
                MessageStyle::Information);
}
