// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/ResultTable.h"

#include <vector>

// For every row of one column of a result, the number of its distinct value, so that a text
// filter decides once per distinct value (a few thousand names) instead of once per row (a
// million marks), and then reads one number per row.
//
// Rows are indexed as they are asked for: extend() takes the rows appended since. A row whose
// value is replaced makes the index stale; its owner drops it then.
class TextColumnIndex
{
public:
    explicit TextColumnIndex(int column);

    int column() const { return m_column; }
    void extend(const ResultTable& table);

    int indexedRows() const { return int(m_ids.size()); }
    quint32 idOf(int row) const { return m_ids[size_t(row)]; }
    int distinctCount() const { return int(m_values.size()); }
    // A row that holds the value with this number.
    int sampleRow(quint32 id) const { return m_values[id].row; }

private:
    struct Value
    {
        ResultTable::Kind kind;
        quint64 word; // the slot of its first row
        int row; // its first row
    };

    quint32 idFor(const ResultTable& table, int row, ResultTable::Kind kind, quint64 word);
    bool byBytes(ResultTable::Kind kind) const;
    size_t hashOf(const ResultTable& table, int row, ResultTable::Kind kind, quint64 word) const;
    void grow(const ResultTable& table);

    int m_column;
    // Values told apart by their slot alone, which the table makes equal for equal texts while
    // it stores each text of the column once; otherwise texts by their bytes.
    bool m_bySlot = false;
    std::vector<quint32> m_ids; // per row
    std::vector<Value> m_values; // per distinct value
    std::vector<quint32> m_slots; // open addressing: id + 1, 0 free
    ResultTable::Kind m_lastKind = ResultTable::Kind::Null;
    quint64 m_lastWord = 0;
};
