// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class DataGrid;
class GridRowCount;
class QLineEdit;

// The box above a grid that narrows its rows as the user types: every key keeps the rows in
// which a shown text column holds what was typed (DataGrid::setFilterText), and the row count
// beside it says how many are left of how many. Escape empties it.
class GridFilterBox : public QWidget
{
    Q_OBJECT
public:
    // `what`: the columns the box looks at, its hint while empty ("名字、班级或考试").
    GridFilterBox(DataGrid* grid, const QString& what, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    // Empties the box: the grid shows every row again.
    void clear();
    GridRowCount* count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DataGrid* m_grid;
    QLineEdit* m_edit;
    GridRowCount* m_count;
};
