// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <vector>

// The rows of one result, fetched whole and stored compactly: a kind byte and an 8-byte slot
// per cell, with all texts in one UTF-8 arena. A million rows of nine columns take about
// 80 MB plus their texts, against several hundred MB as one QVariant per cell; a text becomes
// a QString only when somebody reads it. A text that repeats within a column (the grade, class,
// exam and subject names on every mark) is stored once.
class ResultTable
{
public:
    enum class Kind : quint8 { Null, Int, Real, Text, Date, DateTime, Blob };

    struct Column
    {
        QString name; // as the statement names it
        QString table; // base table the value comes from, empty for expressions
        QString origin; // column of that table
        QString declType; // declared type of that column
    };

    explicit ResultTable(QVector<Column> columns);

    const QVector<Column>& columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    int rowCount() const { return m_rows; }
    // The position of a column by name, without regard to letter case; -1 when absent.
    int indexOf(const QString& name) const;

    // Appends a row of nulls and returns its index.
    int appendRow();
    // Appends `count` rows of nulls at once and returns the index of the first.
    int appendRows(int count);
    void setNull(int row, int col);
    void setInt(int row, int col, qint64 v);
    void setReal(int row, int col, double v);
    void setText(int row, int col, const char* utf8, qsizetype len);
    void setDate(int row, int col, const QDate& d);
    void setDateTime(int row, int col, const QDateTime& dt);
    void setBlob(int row, int col, const QByteArray& b);
    // Stores a value of any of the kinds above (a QString becomes text, QDate a date...).
    void setValue(int row, int col, const QVariant& v);

    Kind kind(int row, int col) const { return m_cols[col].kinds[row]; }
    bool isNull(int row, int col) const { return kind(row, col) == Kind::Null; }
    qint64 intAt(int row, int col) const;
    double realAt(int row, int col) const;
    double numberAt(int row, int col) const; // Int or Real as double
    QString textAt(int row, int col) const;
    QVariant value(int row, int col) const;
    // The engine's kind of equality for Filter: numbers by value, texts without regard to
    // letter case, a null equal to nothing but a null.
    bool matches(int row, int col, const QVariant& v) const;

    // Copies one row of another table with the same columns into row `row` of this one.
    void copyRow(int row, const ResultTable& from, int fromRow);

    // The stored form of a cell, to tell values of a column apart without making texts: a text's
    // UTF-8 bytes, any other value's 8-byte slot (in `scratch`). Equal values of one kind give
    // equal bytes; the view lasts until the table changes.
    QByteArrayView storedBytes(int row, int col, quint64* scratch) const;
    // The 8-byte slot of a cell. Equal slots of one kind are equal values; while
    // textsStoredOnce(col), equal texts of that column have equal slots too.
    quint64 storedWord(int row, int col) const { return m_cols[col].words[row]; }
    bool textsStoredOnce(int col) const { return !m_cols[col].distinctOff; }

    // A cell as stored, to be given to other cells of the same column of this table: a text
    // that a million rows repeat is then stored and looked up once, not once a row.
    struct StoredCell
    {
        Kind kind = Kind::Null;
        quint64 word = 0;
    };
    StoredCell storedCell(int row, int col) const { return { kind(row, col), m_cols[col].words[row] }; }
    void setStoredCell(int row, int col, StoredCell cell) { setSlot(row, col, cell.kind, cell.word); }

private:
    struct Cells
    {
        std::vector<Kind> kinds;
        std::vector<quint64> words;
        // The slots of the distinct texts met so far (an open-addressing table that grows), so
        // that a text that repeats points at the bytes stored the first time. Given up for a
        // column once it holds kDistinctTexts different texts: that column is mostly unique.
        std::vector<quint64> distinct;
        size_t distinctCount = 0;
        bool distinctOff = false;
    };
    static constexpr quint64 kMaxInlineLength = (quint64(1) << 24) - 1;
    // The names of a large school's students (a few thousand, on a million marks) still count
    // as repeated texts.
    static constexpr size_t kDistinctTexts = 16384;
    static constexpr size_t kFirstDistinctSlots = 512;

    // The slot of a text of up to kMaxInlineLength bytes in the arena, stored there unless the
    // column already holds it.
    quint64 arenaSlot(Cells& c, const char* utf8, qsizetype len);

    void setSlot(int row, int col, Kind k, quint64 slot)
    {
        m_cols[col].kinds[row] = k;
        m_cols[col].words[row] = slot;
    }
    QByteArray bytesAt(int row, int col) const;

    QVector<Column> m_columns;
    std::vector<Cells> m_cols;
    std::vector<char> m_arena; // texts of up to 16 MB, packed as offset << 24 | length
    std::vector<QByteArray> m_large; // longer texts and blobs, the slot is the index
    int m_rows = 0;
};
