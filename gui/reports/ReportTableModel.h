// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"

#include <QAbstractTableModel>

#include <functional>

// A report table in a grid: the cells as the report shows them (two decimals, percent signs),
// numbers at the right; sorting by any column sorts numbers as numbers, texts by pinyin, and
// keeps empty cells at the end either way.
class ReportTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTable(Reports::ReportTable table);
    // What a cell shows besides its text (Qt::BackgroundRole, Qt::ToolTipRole), from its row's
    // cells, wherever sorting put the row; none by default.
    using Decoration = std::function<QVariant(const QVariantList& row, int column, int role)>;
    void setDecoration(Decoration decoration);
    const Reports::ReportTable& table() const { return m_table; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    Reports::ReportTable m_table;
    Decoration m_decoration;
};
