// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ScoreSlipWindow.h"

#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"
#include "core/reports/ReportChoices.h"
#include "core/reports/ReportTables.h"
#include "core/services/ParentCodes.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportDialogs.h"
#include "gui/reports/ReportOutput.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/scores/ScoreControls.h"
#include "printing/SlipRenderer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

// Lists the score slips of the chosen students and brings them to a PDF file or a printer.
// request() gathers the choices, and MakeSlips loads the slips for them, shows them in the grid
// and returns them. The window keeps no slips of its own, so saving and printing each begin with a
// new MakeSlips and lay out its result, not the rows of the grid as sorted. Codes for parents are
// added to a copy while saving, and printing turns them away.
ScoreSlipWindow::ScoreSlipWindow(QWidget* parent)
    : ReportWindow(QStringLiteral("frmScoreSlips"), QStringLiteral("成绩单"), parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* choices = new QGridLayout;
    // The grade and exam boxes are placed one by one because addGradeAndExam takes a row, not a
    // grid. They go into the same members, so fillAll and gradeAndExamChosen work as in the other
    // windows.
    m_grade = addChoice(choices, 0, 0, QStringLiteral("Year"), QStringLiteral("年级"));
    m_class = addChoice(choices, 0, 2, QStringLiteral("Class"), QStringLiteral("班级"));
    m_exam = addChoice(choices, 1, 0, QStringLiteral("Exam"), QStringLiteral("考试"));
    m_compare = addChoice(choices, 1, 2, QStringLiteral("Compare"), QStringLiteral("比对的考试"));
    choices->addWidget(NamedLabel(QStringLiteral("lblPerPage"), QStringLiteral("每页张数"), this), 0, 4);
    m_perPage = new QSpinBox(this);
    m_perPage->setObjectName(QStringLiteral("spnPerPage"));
    // The range comes before the value, since setValue clamps to the range in force.
    m_perPage->setRange(SlipRenderer::MinPerPage, SlipRenderer::MaxPerPage);
    m_perPage->setValue(SlipRenderer::DefaultPerPage);
    choices->addWidget(m_perPage, 0, 5);
    // Column 6 lies behind the last one in use and takes the spare width, which keeps the choices
    // together at the left.
    choices->setColumnStretch(6, 1);
    layout->addLayout(choices);

    auto* levelRow = new QHBoxLayout;
    m_levels = new QCheckBox(QStringLiteral("显示等级（不显示名次）"), this);
    m_levels->setObjectName(QStringLiteral("chkLevels"));
    levelRow->addWidget(m_levels);
    const Reports::LevelShares defaults;
    const QStringList names = Reports::LevelShares::Names();
    // One box for each level, in the order of Names(). request() reads m_shares back in this
    // order, so the position alone ties a share to its level.
    for (int i = 0; i < names.size(); ++i) {
        levelRow->addWidget(NamedLabel(QStringLiteral("lblShare") + names[i], names[i], this));
        auto* share = new QDoubleSpinBox(this);
        share->setObjectName(QStringLiteral("spnShare") + names[i]);
        // This bounds each share by itself; the shares as a set are judged by problem() in
        // MakeSlips.
        share->setRange(0, 100);
        share->setDecimals(1);
        share->setSuffix(QStringLiteral("%"));
        share->setValue(defaults.percents[i]);
        levelRow->addWidget(share);
        m_shares << share;
    }
    m_lostItems = new QCheckBox(QStringLiteral("失分题"), this);
    m_lostItems->setObjectName(QStringLiteral("chkLostItems"));
    m_lostItems->setToolTip(QStringLiteral("有小题成绩的科目，列出学生失分的题，以及班级和年级在这些题上的平均分"));
    levelRow->addSpacing(12);
    levelRow->addWidget(m_lostItems);
    m_parentCodes = new QCheckBox(QStringLiteral("附家长查询码"), this);
    m_parentCodes->setObjectName(QStringLiteral("chkParentCodes"));
    m_parentCodes->setToolTip(
        QStringLiteral("保存为 PDF 时为每名学生生成新的家长查询码，印在成绩单上；原来的查询码失效"));
    levelRow->addSpacing(12);
    levelRow->addWidget(m_parentCodes);
    levelRow->addStretch(1);
    layout->addLayout(levelRow);

    auto* buttons = new QHBoxLayout;
    m_make = ReportButton(QStringLiteral("btnMake"), QStringLiteral("生成"), this);
    m_savePdf = ReportButton(QStringLiteral("btnSavePdf"), QStringLiteral("保存为 PDF"), this);
    m_print = ReportButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), this);
    m_count = NamedLabel(QStringLiteral("lblCount"), {}, this);
    buttons->addWidget(m_make);
    buttons->addWidget(m_savePdf);
    buttons->addWidget(m_print);
    buttons->addSpacing(12);
    buttons->addWidget(m_count);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    m_table = ReportGrid(QStringLiteral("dgSlips"), this);
    m_model = qobject_cast<ReportTableModel*>(m_table->model());
    layout->addWidget(m_table, 1);

    connect(m_levels, &QCheckBox::toggled, this, &ScoreSlipWindow::showLevelChoices);
    connect(m_make, &QPushButton::clicked, this, [this] { MakeSlips(); });
    connect(m_savePdf, &QPushButton::clicked, this, &ScoreSlipWindow::onSavePdf);
    connect(m_print, &QPushButton::clicked, this, &ScoreSlipWindow::onPrint);
    // toggled is emitted only on a change, so the first state has to be set by hand.
    showLevelChoices();
    resize(1100, 720);
}

QString ScoreSlipWindow::WholeGradeText()
{
    return QStringLiteral("全年级");
}

QString ScoreSlipWindow::NoComparisonText()
{
    return QStringLiteral("（不比对）");
}

void ScoreSlipWindow::fillChoices()
{
    // In both lists the first entry stands for "none chosen". request() goes by its position, and
    // SetChoices falls back to it when an earlier pick has disappeared.
    SetChoices(m_class, QStringList { WholeGradeText() } + Reports::ClassNamesInOrder(CurrentDb()));
    SetChoices(m_compare, QStringList { NoComparisonText() } + Reports::ExamsInOrder(CurrentDb()));
}

void ScoreSlipWindow::showLevelChoices()
{
    // Disabled boxes keep their values, so turning the levels off and on again does not lose the
    // shares entered.
    for (QDoubleSpinBox* s : m_shares)
        s->setEnabled(m_levels->isChecked());
    // Places moved are a rank of their own: with 等级 there is nothing to compare.
    m_compare->setEnabled(!m_levels->isChecked());
}

Reports::SlipRequest ScoreSlipWindow::request() const
{
    Reports::SlipRequest r;
    r.grade = m_grade->currentText();
    r.exam = m_exam->currentText();
    // An empty class stands for the whole grade, and an empty exam below for no comparison; the
    // texts shown for them never get into the request.
    r.klass = m_class->currentIndex() <= 0 ? QString() : m_class->currentText();
    r.compareExam = m_compare->currentIndex() <= 0 ? QString() : m_compare->currentText();
    r.levels = m_levels->isChecked();
    r.lostItems = m_lostItems->isChecked();
    // A new LevelShares already holds the default percentages. Without clearing, the values from
    // the boxes would be appended behind them.
    r.shares.percents.clear();
    for (const QDoubleSpinBox* s : m_shares)
        r.shares.percents << s->value();
    return r;
}

std::optional<Reports::ScoreSlips> ScoreSlipWindow::MakeSlips()
{
    // The checks on the choices come first, so nothing is loaded for a request that cannot be met.
    if (!gradeAndExamChosen())
        return std::nullopt;
    const Reports::SlipRequest r = request();
    // Shares count only when levels are shown; unsuitable ones do not hold up slips with ranks.
    if (r.levels) {
        if (const QString problem = r.shares.problem(); !problem.isEmpty()) {
            ShowMessage(problem, MessageStyle::Information);
            return std::nullopt;
        }
    }
    std::optional<Reports::ScoreSlips> slips;
    if (!GuardDb(QStringLiteral("生成成绩单"), [&] { slips = Reports::ScoreSlips::Load(CurrentDb(), r); }))
        return std::nullopt;
    // The grid and the count are updated before the check for an empty result, so that they do not
    // go on showing the slips of an earlier request.
    m_model->setTable(Reports::SlipTable(*slips));
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->resizeColumnsToContents();
    // This renderer serves only to count the pages for the number per page set now. A later change
    // of that number shows in the count after the next MakeSlips.
    const SlipRenderer renderer(*slips, m_perPage->value());
    m_count->setText(QStringLiteral("共 %1 张，%2 页").arg(slips->slips.size()).arg(renderer.pageCount()));
    if (slips->slips.isEmpty()) {
        ShowMessage(QStringLiteral("所选的学生在这次考试中没有成绩，没有成绩单可以生成。"), MessageStyle::Information);
        return std::nullopt;
    }
    return slips;
}

void ScoreSlipWindow::onSavePdf()
{
    // Nothing needs to be said on failure, because MakeSlips has already told the user.
    const auto slips = MakeSlips();
    if (!slips)
        return;
    // The name is built from the request the slips carry, so it describes what is in the file.
    const Reports::SlipRequest& r = slips->request;
    // The class brings its own leading space: "期中考试", "高一" and "1班" give "期中考试 高一 1班 成绩单", and
    // without a class "期中考试 高一 成绩单" has no double space.
    const QString name = QStringLiteral("%1 %2%3 成绩单")
                             .arg(r.exam, r.grade, r.klass.isEmpty() ? QString() : QLatin1Char(' ') + r.klass);
    const QString path = AskSaveFileName(this, QStringLiteral("保存成绩单"), FileNameOf(name) + QStringLiteral(".pdf"),
                                         QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    // A copy, because the codes are written into the slips below and `slips` is const.
    Reports::ScoreSlips withCodes = *slips;
    if (m_parentCodes->isChecked()) {
        // The codes exist only on the slips: made once the file is chosen, for its students alone.
        if (ShowMessage(
                QStringLiteral("将为这 %1 名学生生成新的家长查询码并印在成绩单上，原来的查询码将失效。是否继续？")
                    .arg(withCodes.slips.size()),
                MessageStyle::QuestionOkCancel)
            == MessageAnswer::Cancel)
            return;
        QList<qint64> students;
        for (const Reports::ScoreSlip& slip : std::as_const(withCodes.slips))
            students << slip.studentId;
        // Kept by student id, so the order in which the codes are returned does not matter.
        QHash<qint64, QString> codes;
        // A failure here ends the saving before the file is written.
        if (!GuardDb(QStringLiteral("生成家长查询码"), [&] {
                for (const auto& issued : ParentCodes::Issue(CurrentDb(), students, outsideWorld().now()))
                    codes.insert(issued.student, ParentCodes::Grouped(issued.code));
            }))
            return;
        // A student without an issued code gets an empty text.
        for (Reports::ScoreSlip& slip : withCodes.slips)
            slip.parentCode = codes.value(slip.studentId);
    }
    // writePdf returns an empty text on success. If it fails with codes asked for, the new codes
    // are already issued and appear on no paper, so the message asks the user to save again, which
    // issues another set.
    const QString error = SlipRenderer(withCodes, m_perPage->value()).writePdf(path);
    ShowMessage(error.isEmpty() ? QStringLiteral("成绩单已保存到 %1。").arg(QDir::toNativeSeparators(path))
                    : m_parentCodes->isChecked()
                    ? QStringLiteral("家长查询码已经生成，但成绩单没有保存：%1\n请再保存一次。").arg(error)
                    : error,
                MessageStyle::Information);
}

void ScoreSlipWindow::onPrint()
{
    // A code printed on paper that the print dialog could still cancel would be lost, the old one gone.
    if (m_parentCodes->isChecked()) {
        ShowMessage(QStringLiteral("附家长查询码的成绩单请先“保存为 PDF”，再打印保存的文件。"),
                    MessageStyle::Information);
        return;
    }
    const auto slips = MakeSlips();
    if (!slips)
        return;
    // The margins of 10 mm leave 190 by 277 mm of the upright A4 page for the slips.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // The lambda refers to the local slips, so the painting has to be finished before onPrint
    // returns. It reads the number per page at the moment it paints.
    PreviewAndPrint(printer, this,
                    [&](QPrinter& target) { return SlipRenderer(*slips, m_perPage->value()).paint(target); });
}
