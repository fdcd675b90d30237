// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/analysis/Analysis.h"
#include "core/data/RecordSet.h"

#include <QWidget>

#include <optional>

class DataGrid;
class QHBoxLayout;
class QLabel;
class QPushButton;
class LookupCombo;

// The student filter panel of the score windows: "年级" usrYear, "班级" usrClass, "筛选"
// (Command1), "返回" (Command2) in one row, and the student grid below them. "筛选" keeps the
// students whose 年级名称 and 班级名称 equal the two combos' texts, as values; an empty combo
// puts no condition (both offer an empty choice). "返回" empties both and lists every student
// (StudentSearch::allWithClasses).
//
// The selection is the grid's current row, the one that looks selected: a move of it, and a new
// list (whose first row becomes current), update the window's selection labels — the student
// label (column 4, the name) and the class label (column 0, a blank, column 1), each only where
// the window has it. An empty list selects nobody and empties the labels.
//
// The row's keys go with it: selection() gives the student, grade and class keys with their
// names. The analyses and the score entry go by these keys; the captions are for the user to
// read.
class StudentFilterPanel : public QWidget
{
    Q_OBJECT
public:
    // `gridName`: "dg", or "Dg" in the score-entry window.
    explicit StudentFilterPanel(const QString& gridName, QWidget* parent = nullptr);

    // The labels the row changes write; either may be null.
    void setSelectionLabels(QLabel* student, QLabel* klass);
    // Extra controls at the right end of the panel's row (the window's selection labels).
    QHBoxLayout* rowLayout() const { return m_row; }

    DataGrid* grid() const { return m_grid; }
    LookupCombo* yearCombo() const { return m_year; }
    LookupCombo* classCombo() const { return m_class; }

    // The student, grade and class of the row last picked; nothing before the first pick.
    const std::optional<Analysis::Selection>& selection() const { return m_selection; }

    // "筛选" and "返回"; both throw DbError.
    void Filter();
    void ShowAll();

signals:
    // The selection labels were just updated from the grid's current row.
    void selectionChanged();

private:
    void bind(RecordSetPtr rs);
    void onRowColChange();

    QHBoxLayout* m_row;
    LookupCombo* m_year;
    LookupCombo* m_class;
    QPushButton* m_filter;
    QPushButton* m_all;
    DataGrid* m_grid;
    QLabel* m_studentLabel = nullptr;
    QLabel* m_classLabel = nullptr;
    std::optional<Analysis::Selection> m_selection;
    bool m_binding = false;
};
