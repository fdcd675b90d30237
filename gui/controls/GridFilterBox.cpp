// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/GridFilterBox.h"

#include "gui/controls/DataGrid.h"
#include "gui/controls/GridRowCount.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// Puts a label, the text field and a row count in one line and passes each change of the text
// straight to the grid. The count listens to the grid itself, so nothing here updates it. The grid
// must already have its object name, because the names of the box and its field are built from it
// once, here.
GridFilterBox::GridFilterBox(DataGrid* grid, const QString& what, QWidget* parent)
    : QWidget(parent)
    , m_grid(grid)
    , m_edit(new QLineEdit(this))
    , m_count(new GridRowCount(grid, this))
{
    setObjectName(grid->objectName() + QStringLiteral("Filter"));
    m_edit->setObjectName(grid->objectName() + QStringLiteral("FilterText"));
    m_edit->setPlaceholderText(what);
    m_edit->setToolTip(QStringLiteral("输入文字，表格只留下%1中含有它的行；按 Esc 清除").arg(what));
    m_edit->setClearButtonEnabled(true);
    // The hint whole, with room for the clear button.
    m_edit->setMinimumWidth(
        qMax(m_edit->fontMetrics().averageCharWidth() * 30, m_edit->fontMetrics().horizontalAdvance(what) + 48));
    m_edit->installEventFilter(this);

    auto* label = new QLabel(QStringLiteral("筛选："), this);
    label->setBuddy(m_edit);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label);
    row->addWidget(m_edit);
    row->addSpacing(12);
    row->addWidget(m_count);
    row->addStretch(1);

    connect(m_edit, &QLineEdit::textChanged, grid, &DataGrid::setFilterText);
}

// Works through textChanged just as typing does, so the grid's filter is emptied along with the
// box.
void GridFilterBox::clear()
{
    m_edit->clear();
}

bool GridFilterBox::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is taken only while there is text to clear. In an empty box it travels on, for
    // example to a dialog that closes on it.
    if (watched == m_edit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !m_edit->text().isEmpty()) {
        m_edit->clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
