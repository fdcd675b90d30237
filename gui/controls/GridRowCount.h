// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

class DataGrid;

// How many rows a grid shows: "共 3,240 条", and while its text filter narrows them
// "筛选出 12 条，共 3,240 条". Follows the grid by itself.
class GridRowCount : public QLabel
{
    Q_OBJECT
public:
    explicit GridRowCount(DataGrid* grid, QWidget* parent = nullptr);

    static QString countText(int shown, int total, bool filtered);

private:
    void showCount(int shown, int total);

    DataGrid* m_grid;
};
