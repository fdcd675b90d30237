// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/PaperAnalysis.h"
#include "core/reports/ReportTable.h"
#include "gui/reports/ReportWindow.h"

#include <QList>

#include <memory>
#include <optional>

class QComboBox;
class QPushButton;
class QTabWidget;
class QTableView;
class ReportTableModel;

// 试卷分析: one exam's paper of one subject for a grade or one of its classes, from the marks per
// question: the questions (难度, 区分度, 相关系数… with their readings), every class's 得分率 on
// every question against the grade's (coloured by the difference), the paper's figures and the
// distribution of its totals, the options chosen, the knowledge points, and what each figure
// means. Every grid sorts by any column; export to a workbook (a sheet each, with the
// definitions), printing with a preview, and the PDF report of the chosen class's paper.
class PaperAnalysisWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit PaperAnalysisWindow(QWidget* parent = nullptr);

    // "分析": the analysis of the chosen exam, subject, grade and class; false when there is none
    // to show (nothing chosen, no paper, a database failure: the user was told).
    bool Analyse();
    const Papers::PaperAnalysis* analysis() const { return m_analysis ? &*m_analysis : nullptr; }
    QList<Reports::ReportSheet> sheets() const;

    static QString WholeGradeText(); // 全年级

private:
    void fillChoices() override;
    void show(QTableView* grid, ReportTableModel* model, const Reports::ReportTable& table);
    void onExport();
    void onPrint();
    void onReport();

    QComboBox* m_subject;
    QComboBox* m_class;
    QPushButton* m_analyse;
    QPushButton* m_report;
    QTabWidget* m_pages;
    QTableView* m_items;
    QTableView* m_classes;
    QTableView* m_paper;
    QTableView* m_distribution;
    QTableView* m_options;
    QTableView* m_points;
    std::unique_ptr<Papers::PaperMarks> m_marks;
    std::optional<Papers::PaperAnalysis> m_analysis;
};
