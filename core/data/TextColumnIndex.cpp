// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/TextColumnIndex.h"

#include <QHashFunctions>

namespace {

// Gives each distinct value of a column a small number, through a hash table with linear probing.
// extend() walks the new rows and asks idFor() for each value's number, which finds the value or
// adds it; grow() rebuilds the slots from m_values. Whether texts are compared by stored word or
// by bytes is settled while the index is empty, and hashing and comparing must both follow it.
size_t mixed(quint64 word, ResultTable::Kind kind)
{
    // The kind goes into the top byte so that equal words of different kinds hash apart; the shift
    // brings high bits down, since the mask keeps only low ones.
    quint64 h = (word ^ (quint64(kind) << 56)) * 0x9E3779B97F4A7C15u;
    return size_t(h ^ (h >> 29));
}

} // namespace

TextColumnIndex::TextColumnIndex(int column)
    : m_column(column)
    , m_slots(1024, 0)
{
}

void TextColumnIndex::extend(const ResultTable& table)
{
    const int rows = table.rowCount();
    // Fixed before the first row: a later change would hash known values differently and miss
    // them.
    if (m_ids.empty())
        m_bySlot = table.textsStoredOnce(m_column);
    m_ids.reserve(size_t(rows));
    for (int r = int(m_ids.size()); r < rows; ++r) {
        const ResultTable::Kind kind = table.kind(r, m_column);
        const quint64 word = table.storedWord(r, m_column);
        // Marks come in runs of one student, exam or subject more often than not.
        if (!m_ids.empty() && kind == m_lastKind && word == m_lastWord) {
            // A previous id exists here: without the emptiness test, a first Null row with word 0
            // would match the initial m_lastKind and m_lastWord.
            m_ids.push_back(m_ids.back());
            continue;
        }
        m_lastKind = kind;
        m_lastWord = word;
        m_ids.push_back(idFor(table, r, kind, word));
    }
}

bool TextColumnIndex::byBytes(ResultTable::Kind kind) const
{
    return !m_bySlot && kind == ResultTable::Kind::Text;
}

size_t TextColumnIndex::hashOf(const ResultTable& table, int row, ResultTable::Kind kind, quint64 word) const
{
    if (!byBytes(kind))
        return mixed(word, kind);
    quint64 scratch = 0;
    const QByteArrayView bytes = table.storedBytes(row, m_column, &scratch);
    return qHashBits(bytes.data(), size_t(bytes.size()), size_t(kind));
}

quint32 TextColumnIndex::idFor(const ResultTable& table, int row, ResultTable::Kind kind, quint64 word)
{
    const size_t mask = m_slots.size() - 1;
    size_t i = hashOf(table, row, kind, word) & mask;
    for (;; i = (i + 1) & mask) {
        const quint32 entry = m_slots[i];
        if (entry == 0)
            break;
        const Value& v = m_values[entry - 1];
        if (v.kind != kind)
            continue;
        // Equal words settle it in both modes; bytes are compared only when the words differ.
        if (v.word == word)
            return entry - 1;
        if (byBytes(kind)) {
            quint64 a = 0;
            quint64 b = 0;
            if (table.storedBytes(v.row, m_column, &a) == table.storedBytes(row, m_column, &b))
                return entry - 1;
        }
    }
    const auto id = quint32(m_values.size());
    m_values.push_back({ kind, word, row });
    m_slots[i] = id + 1;
    // At most half full, so that a probe ends soon.
    if (m_values.size() * 2 > m_slots.size())
        grow(table);
    return id;
}

// Doubles the slots, for example from 1024 to 2048 when the 513th value arrives (1026 > 1024); the
// size must stay a power of two for the mask. Ids do not change, so m_ids stays valid.
void TextColumnIndex::grow(const ResultTable& table)
{
    std::vector<quint32>(m_slots.size() * 2, 0).swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (size_t id = 0; id < m_values.size(); ++id) {
        const Value& v = m_values[id];
        size_t i = hashOf(table, v.row, v.kind, v.word) & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = quint32(id + 1);
    }
}
