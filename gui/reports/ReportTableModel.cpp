// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ReportTableModel.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

// Also the "—" of a figure that is undefined: it sorts with the empty cells, after the rest.
bool isEmpty(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString() == QStringLiteral("—"));
}

// A value that is neither empty nor a string counts as a number. Digits held as text are therefore
// a text here: they stand at the left and are compared by the collator in sort().
bool isNumber(const QVariant& v)
{
    return !isEmpty(v) && v.typeId() != QMetaType::QString;
}

} // namespace

void ReportTableModel::setDecoration(Decoration decoration)
{
    beginResetModel();
    m_decoration = std::move(decoration);
    endResetModel();
}

void ReportTableModel::setTable(Reports::ReportTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

int ReportTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int ReportTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // value() gives an invalid QVariant for a row shorter than the columns, which then counts as
    // empty. The row itself is read with at() and has to exist.
    const QVariant& v = m_table.rows.at(index.row()).value(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return m_table.cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignVCenter | (isNumber(v) ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::UserRole:
        // The raw value, where DisplayRole gives the formatted text.
        return v;
    case Qt::BackgroundRole:
    case Qt::ToolTipRole:
        return m_decoration ? m_decoration(m_table.rows.at(index.row()), index.column(), role) : QVariant();
    default:
        return {};
    }
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_table.columns.value(section).heading;
    // Row headings are positions counted from 1, so they stay in place when sorting moves the
    // rows.
    return section + 1;
}

void ReportTableModel::sort(int column, Qt::SortOrder order)
{
    // Column -1 means "no sorting": the rows keep the order they have.
    if (column < 0 || column >= m_table.columns.size())
        return;
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Digits within a text compare by their value, so "2班" comes before "10班".
    collator.setNumericMode(true);
    const bool ascending = order == Qt::AscendingOrder;
    beginResetModel();
    // The rows of m_table itself are reordered, so table() returns them as sorted. Rows that
    // compare equal keep their former order: sorting by name and then by class leaves the names in
    // order within each class.
    std::stable_sort(m_table.rows.begin(), m_table.rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const QVariant& x = a.value(column);
        const QVariant& y = b.value(column);
        // The direction plays no part here, which keeps empty cells last both ways. Two empty
        // cells compare as equal.
        if (isEmpty(x) || isEmpty(y))
            return !isEmpty(x) && isEmpty(y); // empty cells last
        if (isNumber(x) && isNumber(y))
            return ascending ? x.toDouble() < y.toDouble() : y.toDouble() < x.toDouble();
        const int c = collator.compare(x.toString(), y.toString());
        return ascending ? c < 0 : c > 0;
    });
    endResetModel();
}
