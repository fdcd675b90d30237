// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/RowOrder.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

// Sorts row numbers by one column in two passes: the first makes a key for each listed row, the
// second compares only keys. Cell values are thus read and texts collated once per row, not at
// each comparison.
void SortRows(const ResultTable& t, int col, Qt::SortOrder order, std::vector<int>& rows)
{
    // A column past the last one leaves the order as it was.
    if (col >= t.columnCount())
        return;
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Per row: its group (empty, number, text), its number, and the collation key of its text.
    struct Key
    {
        int group;
        double number;
        qsizetype text; // index into texts, -1 for none
    };
    // Keys are found by physical row number, not by place in `rows`, so there is one for each row
    // of the table even when only some are sorted.
    std::vector<Key> keys(t.rowCount() > 0 ? size_t(t.rowCount()) : 0);
    std::vector<QCollatorSortKey> texts;
    for (int r : rows) {
        Key& k = keys[size_t(r)];
        switch (t.kind(r, col)) {
        case ResultTable::Kind::Null:
            k = { 0, 0, -1 };
            break;
        case ResultTable::Kind::Int:
        case ResultTable::Kind::Real:
            k = { 1, t.numberAt(r, col), -1 };
            break;
        case ResultTable::Kind::Date:
            k = { 1, double(t.value(r, col).toDate().toJulianDay()), -1 };
            break;
        case ResultTable::Kind::DateTime:
            k = { 1, double(t.value(r, col).toDateTime().toMSecsSinceEpoch()), -1 };
            break;
        default:
            k = { 2, 0, qsizetype(texts.size()) };
            texts.push_back(collator.sortKey(t.textAt(r, col)));
            break;
        }
    }
    const auto less = [&](int a, int b) {
        const Key& x = keys[size_t(a)];
        const Key& y = keys[size_t(b)];
        if (x.group != y.group)
            return x.group < y.group;
        if (x.group == 1)
            return x.number < y.number;
        // Numeric mode puts "9" before "10".
        if (x.group == 2)
            return texts[size_t(x.text)].compare(texts[size_t(y.text)]) < 0;
        return false;
    };
    // Descending swaps the arguments instead of reversing the result, so ties keep their order
    // here too, and empty values come last.
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), less);
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return less(b, a); });
}
