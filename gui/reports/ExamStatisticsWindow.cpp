// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ExamStatisticsWindow.h"

#include "core/analysis/Analysis.h"
#include "core/data/Database.h"
#include "gui/controls/Messages.h"
#include "gui/reports/ExamFullMarksDialog.h"

#include "core/reports/ReportTables.h"
#include "core/reports/ScoreBands.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportOutput.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/scores/ScoreControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

// Builds the statistics of one grade in one exam and shows them as a table and as score bands.
// MakeStatistics loads them into m_statistics, which the bands, the export and the printing then
// work from without reading the marks again. Until a first load succeeds it is empty, and those
// paths do nothing. A change of subject or band width redraws the bands alone, and saving other
// full marks runs the load again.
ExamStatisticsWindow::ExamStatisticsWindow(QWidget* parent)
    : ReportWindow(QStringLiteral("frmStatistics"), QStringLiteral("成绩统计"), parent)
{
    auto* layout = new QVBoxLayout(this);

    auto* row = new QHBoxLayout;
    addGradeAndExam(row);
    m_make = ReportButton(QStringLiteral("btnStatistics"), QStringLiteral("统计"), this);
    row->addWidget(m_make);
    m_fullMarks = ReportButton(QStringLiteral("btnFullMarks"), QStringLiteral("满分设置"), this);
    row->addWidget(m_fullMarks);
    addExportAndPrint(row);
    layout->addLayout(row);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_table = ReportGrid(QStringLiteral("dgStatistics"), this);
    // Kept with its own type because setTable is not part of the general model interface.
    m_model = qobject_cast<ReportTableModel*>(m_table->model());
    m_pages->addTab(m_table, QStringLiteral("成绩统计"));

    auto* bandPage = new QWidget(this);
    auto* bandLayout = new QVBoxLayout(bandPage);
    auto* bandRow = new QHBoxLayout;
    m_bandSubject = addChoice(bandRow, QStringLiteral("BandSubject"), QStringLiteral("科目"));
    bandRow->addWidget(NamedLabel(QStringLiteral("lblBandWidth"), QStringLiteral("每段分数"), bandPage));
    m_bandWidth = new QSpinBox(bandPage);
    m_bandWidth->setObjectName(QStringLiteral("spnBandWidth"));
    m_bandWidth->setRange(int(Reports::kNarrowestBand), int(Reports::kWidestBand));
    m_bandWidth->setValue(10);
    bandRow->addWidget(m_bandWidth);
    bandRow->addStretch(1);
    bandLayout->addLayout(bandRow);
    m_bands = ReportGrid(QStringLiteral("dgBands"), bandPage);
    m_bandModel = qobject_cast<ReportTableModel*>(m_bands->model());
    bandLayout->addWidget(m_bands);
    m_pages->addTab(bandPage, QStringLiteral("分数段"));
    layout->addWidget(m_pages, 1);

    auto* help = NamedLabel(QStringLiteral("lblHelp"), HelpText(), this);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #555555;"));
    layout->addWidget(help);

    connect(m_make, &QPushButton::clicked, this, &ExamStatisticsWindow::MakeStatistics);
    connect(m_fullMarks, &QPushButton::clicked, this, &ExamStatisticsWindow::EditFullMarks);
    connect(m_export, &QPushButton::clicked, this, &ExamStatisticsWindow::onExport);
    connect(m_print, &QPushButton::clicked, this, &ExamStatisticsWindow::onPrint);
    // These signals can arrive before any statistics are made; showBands returns at once then.
    connect(m_bandSubject, &QComboBox::currentIndexChanged, this, &ExamStatisticsWindow::showBands);
    connect(m_bandWidth, &QSpinBox::valueChanged, this, &ExamStatisticsWindow::showBands);
    resize(1100, 720);
}

// Has to agree with how the figures are calculated, as readers go by it. Some cases: middle marks
// 70 and 80 give a median of 75; a class mean of 84 against a grade mean of 80 gives (84 − 80) ÷
// 80 = 5 %; with bands of ten, 80 counts in the band that starts at 80.
QString ExamStatisticsWindow::HelpText()
{
    return QStringLiteral(
        "说明：只统计有成绩的学生，参考人数即有成绩的人数；缺考、免考的学生不计入人数和各项统计，缺考人数是记为缺考"
        "的人数（总分一行：任一科缺考的人数）；没有人参加这次考试的班级不列出。总分是学生在本次考试中所有成绩之和，总分"
        "的满分和各分数线是"
        "本年级本次考试所考各科之和。中位数在人数为偶数时取中间两个成绩的平均；标准差为总体标准差。及格率、优秀率是"
        "成绩不低于及格线、优秀线的人数所占比例，低分率是成绩低于低分线的人数所占比例。超均率 =（班级平均分 − "
        "年级平均分）÷ 年级平均分 × 100%，全年级为 0。名次是班级在年级中按平均分的名次，平均分相同则名次相同。"
        "分数段含下限、不含上限，满分计入最高一段。");
}

bool ExamStatisticsWindow::MakeStatistics()
{
    if (!gradeAndExamChosen())
        return false;
    // Loaded into a local first, so that a failed load leaves the previous statistics and both
    // tables as they were.
    std::optional<Reports::ExamStatistics> made;
    if (!GuardDb(QStringLiteral("统计成绩"), [&] {
            made = Reports::ExamStatistics::Load(CurrentDb(), m_grade->currentText(), m_exam->currentText());
        }))
        return false;
    m_statistics = std::move(made);
    m_model->setTable(Reports::StatisticsTable(*m_statistics));
    // Section -1 stands for no sorted column, so the mark from sorting the previous table does not
    // stay on the new one.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->resizeColumnsToContents();
    QStringList subjects;
    for (const auto& s : m_statistics->marks().subjects)
        subjects << s.name;
    // The total is offered after the subjects, though it is not one of them.
    subjects << Reports::ExamStatistics::TotalName();
    SetChoices(m_bandSubject, subjects);
    // Called directly because the chosen index may be the same as before, in which case no change
    // signal would refresh the bands. m_statistics is already the new one, so a signal during the
    // refill finds matching data too.
    showBands();
    m_export->setEnabled(true);
    m_print->setEnabled(true);
    return true;
}

void ExamStatisticsWindow::showBands()
{
    if (!m_statistics)
        return;
    // Looked up by name. The index goes to BandTable unchecked, so both must agree on the value
    // that stands for the total.
    const int j = m_statistics->marks().subjectIndex(m_bandSubject->currentText());
    m_bandModel->setTable(Reports::BandTable(*m_statistics, j, m_bandWidth->value()));
    m_bands->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_bands->resizeColumnsToContents();
}

void ExamStatisticsWindow::EditFullMarks()
{
    if (!CheckPermission(Gate::RecordWindows))
        return;
    if (m_exam->currentText().isEmpty()) {
        ShowMessage(QStringLiteral("请您先选择考试。"), MessageStyle::Information);
        return;
    }
    const Analysis::Named exam = Analysis::Exam(CurrentDb(), m_exam->currentText());
    // A name without a key ends here, because the dialog needs the exam's id.
    if (!exam.key)
        return;
    bool saved = false;
    // The dialog reads its subjects while being constructed and may throw; saved then stays false
    // and nothing is made again.
    GuardDb(QStringLiteral("读取本次考试满分"), [&] {
        ExamFullMarksDialog dialog(*exam.key, exam.name, this);
        saved = dialog.exec() == QDialog::Accepted;
    });
    // Made again from the current choices in the boxes, which may differ from those of the
    // statistics on show.
    if (saved && m_statistics)
        MakeStatistics();
}

QList<Reports::ReportSheet> ExamStatisticsWindow::sheets() const
{
    // Uses the band width set now, the same one the second page shows.
    return m_statistics ? Reports::StatisticsSheets(*m_statistics, m_bandWidth->value())
                        : QList<Reports::ReportSheet> {};
}

void ExamStatisticsWindow::onExport()
{
    // The title takes exam and grade from the statistics, as the boxes may have been changed since
    // they were made.
    if (m_statistics)
        ExportReport(this, sheets(),
                     QStringLiteral("%1 %2 成绩统计").arg(m_statistics->marks().exam, m_statistics->marks().grade));
}

void ExamStatisticsWindow::onPrint()
{
    QList<Reports::ReportTable> tables;
    // The sheets are joined into one run of tables for the printer; without statistics there are
    // none and nothing is printed.
    for (const auto& sheet : sheets())
        tables += sheet.tables;
    if (!tables.isEmpty())
        PrintReport(this, tables);
}
