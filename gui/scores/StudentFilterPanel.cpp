// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/StudentFilterPanel.h"
#include "core/data/Database.h"

#include "core/db/DbError.h"
#include "core/services/StudentSearch.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridRowCount.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/WindowGuards.h"
#include "gui/scores/ScoreControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Builds the filter row and the student grid, and sends both buttons' lists through bind(), which
// swaps the grid's record set and then settles the selection. Row moves and new lists meet in
// onRowColChange(), which writes the labels, reads the row's keys and emits selectionChanged().
// The m_binding flag keeps row signals raised during the swap from counting as picks. The
// constructor runs no query; Filter() or ShowAll() brings the first list.
StudentFilterPanel::StudentFilterPanel(const QString& gridName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("StudentFilterPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_row = new QHBoxLayout;
    outer->addLayout(m_row);

    m_row->addWidget(NamedLabel(QStringLiteral("Label1"), QStringLiteral("年级"), this));
    m_year = MakeLookupCombo(QStringLiteral("usrYear"), NameListService::List::Year, 1500, this);
    m_year->setOffersEmpty(true);
    m_row->addWidget(m_year);
    m_row->addWidget(NamedLabel(QStringLiteral("Label3"), QStringLiteral("班级"), this));
    m_class = MakeLookupCombo(QStringLiteral("usrClass"), NameListService::List::Class, 1500, this);
    m_class->setOffersEmpty(true);
    m_row->addWidget(m_class);
    m_filter = new QPushButton(QStringLiteral("筛选"), this);
    m_filter->setObjectName(QStringLiteral("Command1"));
    m_row->addWidget(m_filter);
    m_all = new QPushButton(QStringLiteral("返回"), this);
    m_all->setObjectName(QStringLiteral("Command2"));
    m_row->addWidget(m_all);
    m_row->addStretch(1);

    m_grid = new DataGrid(this);
    m_grid->setObjectName(gridName);
    outer->addWidget(m_grid, 1);
    outer->addWidget(new GridRowCount(m_grid, this));

    connect(m_filter, &QPushButton::clicked, this,
            [this] { GuardDb(QStringLiteral("筛选学生"), [this] { Filter(); }); });
    connect(m_all, &QPushButton::clicked, this, [this] { GuardDb(QStringLiteral("列出学生"), [this] { ShowAll(); }); });
    connect(m_grid, &DataGrid::RowColChange, this, &StudentFilterPanel::onRowColChange);
}

// Only stores the pointers; the labels get their text at the next row change or new list. They
// must outlive their use by the panel.
void StudentFilterPanel::setSelectionLabels(QLabel* student, QLabel* klass)
{
    m_studentLabel = student;
    m_classLabel = klass;
}

void StudentFilterPanel::Filter()
{
    RecordSetPtr rs = StudentSearch::allWithClasses(CurrentDb());
    // Whole values; an empty combo puts no condition.
    Conditions conditions;
    if (!m_year->Text().isEmpty())
        conditions << qMakePair(QStringLiteral("年级名称"), QVariant(m_year->Text()));
    if (!m_class->Text().isEmpty())
        conditions << qMakePair(QStringLiteral("班级名称"), QVariant(m_class->Text()));
    // With a grade chosen and the class combo empty, the list holds one condition; with both empty
    // it holds none, and every student stays.
    rs->setFilter(conditions);
    bind(rs);
}

void StudentFilterPanel::ShowAll()
{
    // Every student: the combos no longer say otherwise.
    m_year->setText(QString());
    m_class->setText(QString());
    bind(StudentSearch::allWithClasses(CurrentDb()));
}

void StudentFilterPanel::bind(RecordSetPtr rs)
{
    // Held here so that the old set can be closed after the grid has moved to the new one.
    const RecordSetPtr previous = m_grid->recordSet();
    m_binding = true;
    m_grid->setRecordSet(rs);
    m_binding = false;
    if (previous)
        previous->Close();
    // The row that looks selected now is the selection; in an empty list nobody is.
    if (rs && rs->RecordCount() > 0 && rs->AbsolutePosition() >= 0) {
        // Called by hand because row signals during the swap were ignored.
        onRowColChange();
        return;
    }
    // The keys of the former list must not survive an empty one, or later work would go to a
    // student no longer shown.
    m_selection.reset();
    if (m_studentLabel)
        m_studentLabel->clear();
    if (m_classLabel)
        m_classLabel->clear();
    emit selectionChanged();
}

void StudentFilterPanel::onRowColChange()
{
    if (m_binding)
        return;
    // A label changes only when the grid gives a text for its column; otherwise it keeps the old
    // one.
    if (m_studentLabel) {
        if (const auto name = m_grid->ColumnText(4))
            m_studentLabel->setText(*name);
    }
    if (m_classLabel) {
        const auto grade = m_grid->ColumnText(0);
        const auto klass = m_grid->ColumnText(1);
        // Both parts are needed, so half a caption is never written.
        if (grade && klass)
            m_classLabel->setText(*grade + QLatin1Char(' ') + *klass);
    }
    const RecordSetPtr rs = m_grid->recordSet();
    std::optional<Analysis::Selection> picked;
    try {
        if (rs && rs->State() == 1)
            picked = Analysis::SelectionOfRow(*rs, rs->AbsolutePosition());
    } catch (const DbError&) {
        // A row without the key columns leaves the selection as it was.
    }
    // An empty result does not overwrite the last pick.
    if (picked)
        m_selection = std::move(picked);
    // Sent even when no new keys were read, so receivers should look at selection() and not assume
    // it changed.
    emit selectionChanged();
}
