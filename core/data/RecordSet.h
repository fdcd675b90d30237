// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/ResultTable.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TextColumnIndex;
class Database;
class RecordSet;
using RecordSetPtr = std::shared_ptr<RecordSet>;

// Column = value conditions joined by "and". Values are values, never parsed from text.
using Conditions = QList<QPair<QString, QVariant>>;

// The rows a grid shows: a result fetched whole from the database (the row count is exact at
// once, the statement is finished), with a current row, a value filter, a text filter and an
// order, and signals for the grid's model. Clones share the rows; each has its own current row
// and filters. Writing rows back to their table is RecordEdit's (for a result that comes from
// one table with its key); this class only holds and arranges them.
//
// Positions count among the rows that pass the filter and the text filter, in the order of the
// sort when one is set. BOF and EOF are the positions before the first and after the last row;
// an empty result is at both.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    int RecordCount() const;
    // EOF is a macro of the C library, hence the prefix.
    bool atEOF() const;
    bool atBOF() const;
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    // 0-based position of the current row among the visible rows; -1 at BOF or EOF.
    int AbsolutePosition() const;
    void setAbsolutePosition(int position);

    int FieldCount() const;
    QString FieldName(int col) const;
    // Position of a column by name, without regard to letter case; -1 when absent.
    int FieldIndex(const QString& name) const;
    // The value of a column of the current row; null when empty. Throws DbError for an unknown
    // column or when there is no current row.
    QVariant Fields(int col) const;
    QVariant Fields(const QString& name) const;
    // Changes the rows held here only, never the database, for a window that knows where a row
    // it just wrote belongs (a result without a value filter): row `fromRow` of a result with
    // the same columns placed at `position`, or the row at `position` taken out; positions in
    // the result's own order (those of a Clone()). The current row stays on the record it was
    // on (or, when that one is taken out, on the row after it). Under a text filter or a sort
    // the rows are derived again, which a reset announces.
    void PlaceRow(int position, const ResultTable& from, int fromRow);
    void TakeRow(int position);
    // The position of the first row from `from` on whose columns hold the values (compared as
    // the value filter compares them); -1 when there is none.
    int Find(const Conditions& conditions, int from = 0) const;

    void setFilter(const Conditions& conditions);
    void clearFilter() { setFilter({}); }
    const Conditions& filter() const { return m_filter; }

    // Keeps, of the rows that pass the value filter, those in which one of `columns` holds
    // `text` anywhere, without regard to letter case; an empty text keeps them all. A column
    // with a display function is matched on what it makes of the value (a key shown as its
    // name). The current row stays current when it passes; otherwise the first row is.
    struct TextFilter
    {
        QString text;
        QVector<int> columns;
        QHash<int, std::function<QString(const QVariant&)>> display;
    };
    void setTextFilter(const TextFilter& filter);
    const TextFilter& textFilter() const { return m_text; }
    // The rows that pass the value filter, the text filter left aside.
    int RecordCountBeforeTextFilter() const;

    // Orders the rows by one column: empty values first, then numbers (and dates) by value,
    // then texts in the Chinese collation (pinyin, digits as numbers); rows that tie keep the
    // result's order. Column -1 gives back the result's own order. The current row stays current.
    void setSort(int column, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    RecordSetPtr Clone() const;
    // A read-only copy of the first `maxRows` rows shown (every one with -1), in their order, for
    // work on another thread while the window goes on with this one.
    RecordSetPtr Snapshot(int maxRows = -1) const;

    // 1 while open, 0 once closed.
    int State() const { return m_open ? 1 : 0; }
    void Close();

    // Whether the rows come from one table whose key is among the columns (RecordEdit writes
    // them back there), that table and the key's column.
    bool isUpdatable() const;
    QString baseTable() const;
    int keyColumn() const;
    // The connection the rows were read on; throws DbError (NotConnected) when it is gone.
    std::shared_ptr<Database> database() const;

    // A read-only result set over rows fetched elsewhere (on another connection).
    static RecordSetPtr ReadOnly(std::unique_ptr<ResultTable> table);

    // Read access by visible position, for grids; no current-row change.
    QVariant valueAt(int position, int col) const;
    ResultTable::Kind kindAt(int position, int col) const;
    QString textAt(int position, int col) const;
    const ResultTable& table() const;

signals:
    void currentChanged(int position);
    void aboutToReset();
    void reset();
    void aboutToInsertRow(int position);
    void rowInserted(int position);
    void aboutToRemoveRow(int position);
    void rowRemoved(int position);
    void rowChanged(int position);

private:
    friend class Database;
    friend class RecordEdit;

    struct Shared
    {
        std::unique_ptr<ResultTable> table;
        std::vector<int> live; // physical rows not deleted, in result order
        quint64 generation = 0;
        QString baseTable; // empty: read-only
        int keyColumn = -1;
        // Made on the first text filter over a column; dropped when a row's values change.
        std::vector<std::unique_ptr<TextColumnIndex>> textIndexes;
        ~Shared();
        TextColumnIndex& textIndex(int column);
    };

    RecordSet(std::shared_ptr<Shared> shared, std::weak_ptr<Database> db);
    static RecordSetPtr create(std::unique_ptr<ResultTable> table, const QString& baseTable, int keyColumn,
                               std::weak_ptr<Database> db);

    const std::vector<int>& rows() const;
    // Whether the visible rows differ from the live ones (filtered or sorted).
    bool derivedRows() const;
    void computeVisible() const;
    void keepTextMatches(std::vector<int>& rows) const;
    // Resets the visible rows after a change of filter or order; the row that was current stays
    // current when it is still there (`keepCurrent`), else the first row is.
    void rearrange(const std::function<void()>& change, bool keepCurrent);
    int physicalRow() const; // of the current row; throws without one
    void requireOpen() const;
    void setPosition(int position);
    int columnOrThrow(const QString& name) const;
    // What RecordEdit does to the rows held here once the database took a write: the row as
    // stored appended (and made current), put in place of physical row `row`, or taken out.
    void appendFetched(const ResultTable& fresh);
    void replaceFetched(int row, const ResultTable& fresh);
    void removeRow(int row);

    std::shared_ptr<Shared> m_shared;
    std::weak_ptr<Database> m_db;
    Conditions m_filter;
    TextFilter m_text;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable std::vector<int> m_visible; // physical rows passing the filters, in order
    mutable size_t m_baseCount = 0; // rows passing the value filter
    mutable quint64 m_visibleGeneration = ~quint64(0);
    int m_pos = -1; // -1 BOF, RecordCount() EOF
    bool m_open = true;
};
