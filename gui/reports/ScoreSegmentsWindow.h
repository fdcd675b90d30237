// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"
#include "gui/reports/ReportWindow.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// 一分一段表: for one exam and grade, the total or one subject, every whole score from the
// highest down to the lowest with the number of students in it and the number at or above it.
class ScoreSegmentsWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit ScoreSegmentsWindow(QWidget* parent = nullptr);

    // "统计"; false when there is nothing to show (the user was told why).
    bool MakeSegments();
    const std::optional<Reports::ReportTable>& segments() const { return m_segments; }

private:
    void fillChoices() override;

    QComboBox* m_subject;
    QPushButton* m_make;
    QLabel* m_summary;
    QTableView* m_table;
    ReportTableModel* m_model;
    std::optional<Reports::ReportTable> m_segments;
};
