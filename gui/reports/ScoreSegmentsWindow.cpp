// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ScoreSegmentsWindow.h"

#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/GradeExamMarks.h"
#include "core/reports/ReportChoices.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ScoreSegments.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportOutput.h"
#include "gui/reports/ReportTableModel.h"
#include "gui/scores/ScoreControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// Shows how the marks of one exam spread over the scores. MakeSegments reads the choices, loads
// the marks, builds the table and keeps it in m_segments, while the grid's model gets a copy.
// Export and printing work from m_segments: they give the table last made, in its own order,
// whatever has been picked or sorted in the window since.
ScoreSegmentsWindow::ScoreSegmentsWindow(QWidget* parent)
    : ReportWindow(QStringLiteral("frmScoreSegments"), QStringLiteral("一分一段表"), parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    addGradeAndExam(row);
    m_subject = addChoice(row, QStringLiteral("Subject"), QStringLiteral("科目"));
    m_make = ReportButton(QStringLiteral("btnStatistics"), QStringLiteral("统计"), this);
    row->addWidget(m_make);
    addExportAndPrint(row);
    layout->addLayout(row);
    m_summary = NamedLabel(QStringLiteral("lblSummary"), {}, this);
    layout->addWidget(m_summary);
    m_table = ReportGrid(QStringLiteral("dgSegments"), this);
    // The grid comes with its model; the typed pointer is needed for setTable.
    m_model = qobject_cast<ReportTableModel*>(m_table->model());
    layout->addWidget(m_table, 1);

    connect(m_make, &QPushButton::clicked, this, &ScoreSegmentsWindow::MakeSegments);
    connect(m_export, &QPushButton::clicked, this, [this] {
        // Empty until MakeSegments has succeeded once. The title also serves as the suggested file
        // name.
        if (m_segments)
            ExportReport(this, { { QStringLiteral("一分一段表"), { *m_segments } } }, m_segments->title);
    });
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (m_segments)
            PrintReport(this, { *m_segments });
    });
    resize(640, 720);
}

void ScoreSegmentsWindow::fillChoices()
{
    // The total has to stay first: MakeSegments recognises it by its position, not by its text.
    SetChoices(m_subject, QStringList { Reports::ExamStatistics::TotalName() } + Reports::SubjectNames(CurrentDb()));
}

bool ScoreSegmentsWindow::MakeSegments()
{
    const QString grade = m_grade->currentText();
    const QString exam = m_exam->currentText();
    const QString subject = m_subject->currentText();
    if (!gradeAndExamChosen())
        return false;
    QList<double> marks;
    // An index of -1, nothing selected, counts as the total too.
    const bool total = m_subject->currentIndex() <= 0;
    // When loading fails, the earlier table stays in the grid and in m_segments, so the two still
    // agree.
    if (!GuardDb(QStringLiteral("统计一分一段"), [&] {
            const auto m = Reports::GradeExamMarks::Load(CurrentDb(), grade, exam);
            // -1 asks marksOf for the totals. Without `total`, a negative index means that the
            // subject was not found; marks then stays empty and the summary says that there are no
            // marks.
            const int j = total ? -1 : m.subjectIndex(subject);
            if (total || j >= 0)
                marks = m.marksOf(j);
        }))
        return false;
    m_segments = Reports::SegmentTable(grade, exam, total ? Reports::ExamStatistics::TotalName() : subject,
                                       Reports::CountSegments(marks));
    m_model->setTable(*m_segments);
    // The new rows are in the report's order, so the arrow of an earlier sort is taken off the
    // heading.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->resizeColumnsToContents();
    if (marks.isEmpty()) {
        m_summary->setText(QStringLiteral("%1 %2 没有%3成绩。").arg(exam, grade, total ? QString() : subject));
    } else {
        // Both iterators are dereferenced below, which needs at least one mark; the branch above
        // takes the empty list.
        const auto [low, high] = std::minmax_element(marks.begin(), marks.end());
        m_summary->setText(QStringLiteral("参考人数：%1　　最高分：%2　　最低分：%3")
                               .arg(marks.size())
                               .arg(NumberText(*high), NumberText(*low)));
    }
    m_export->setEnabled(true);
    m_print->setEnabled(true);
    return true;
}
