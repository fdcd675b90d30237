// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportTable.h"
#include "gui/reports/ReportWindow.h"

#include <QList>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class ReportTableModel;

// 成绩统计: the statistics of one exam for one grade (ExamStatistics) on a first page, the
// counts in score bands of a subject or the total on a second; both pages export to a workbook
// and print. The definitions of the figures stand in the window.
class ExamStatisticsWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit ExamStatisticsWindow(QWidget* parent = nullptr);

    // "统计": the statistics of the chosen grade and exam; false when there are none to show
    // (nothing chosen, a database failure: the user was told).
    bool MakeStatistics();
    const std::optional<Reports::ExamStatistics>& statistics() const { return m_statistics; }
    // Both pages as they are exported: the statistics, then the bands of every subject and of
    // the total in the chosen width.
    QList<Reports::ReportSheet> sheets() const;

    // What the figures mean, as the window states it.
    static QString HelpText();

    // "满分设置": the chosen exam's own full marks (ExamFullMarksDialog), for level-1 and
    // level-2 users; the statistics shown are made again afterwards.
    void EditFullMarks();

private:
    void showBands();
    void onExport();
    void onPrint();

    QPushButton* m_make;
    QPushButton* m_fullMarks;
    QTabWidget* m_pages;
    QTableView* m_table;
    ReportTableModel* m_model;
    QComboBox* m_bandSubject;
    QSpinBox* m_bandWidth;
    QTableView* m_bands;
    ReportTableModel* m_bandModel;
    std::optional<Reports::ExamStatistics> m_statistics;
};
