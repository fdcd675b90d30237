// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/GridRowCount.h"

#include "gui/controls/DataGrid.h"

#include <QLocale>

// Shows the counts once on creation, since the grid may already have rows, and again at each
// rowCountChanged. The signal brings the numbers, but whether there is a record set and a filter
// is asked of the grid at that moment.
GridRowCount::GridRowCount(DataGrid* grid, QWidget* parent)
    : QLabel(parent)
    , m_grid(grid)
{
    setObjectName(grid->objectName() + QStringLiteral("Count"));
    connect(grid, &DataGrid::rowCountChanged, this, &GridRowCount::showCount);
    showCount(grid->shownRows(), grid->totalRows());
}

QString GridRowCount::countText(int shown, int total, bool filtered)
{
    // A fixed locale, so that 3240 reads 3,240 whatever the machine's own settings are.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    if (!filtered)
        return QStringLiteral("共 %1 条").arg(chinese.toString(total));
    return QStringLiteral("筛选出 %1 条，共 %2 条").arg(chinese.toString(shown), chinese.toString(total));
}

void GridRowCount::showCount(int shown, int total)
{
    // Nothing to count while the grid's rows have not come yet.
    setText(m_grid->recordSet() ? countText(shown, total, !m_grid->filterText().isEmpty()) : QString());
}
