// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/data/RecordSetModel.h"

#include <QTableView>

#include <optional>

class GridColumnKeeper;

// A grid bound to a result set. It shows all the result's columns (or the grid's own) and
// shares one current row with the result set in both directions: moving in the grid moves
// the result set, moving the result set (or deleting its row) moves the grid.
//
// For the user it adds: the key columns (ID, ClassID, YearID, StudentID, SubjectID, ExamID) out
// of view unless the window shows a key as a name; the columns of every grid (GridColumnKeeper:
// fitted, the user's widths kept, tooltips of cut texts); fractions with at most two decimals
// (RecordSetModel); a text filter over the shown text columns; and, where the window says its
// order carries no meaning (setSortable), sorting by a click on a column header.
// Every column stays in the result set: reading a row by position (ColumnText) is unchanged.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setRecordSet(RecordSetPtr rs, const QList<RecordSetModel::GridColumn>& columns = {});
    RecordSetPtr recordSet() const;
    RecordSetModel* recordSetModel() const;

    // Text of a column (by position in the result set) of the current row; nothing when the
    // grid is empty or has no current row.
    std::optional<QString> ColumnText(int column) const;

    // A click on a column header sorts the rows by it, a second click the other way round.
    // Off by default: a grid whose row order is a rank never re-sorts.
    void setSortable(bool sortable);
    bool isSortable() const { return m_sortable; }

    // Keeps the rows in which a shown text column holds `text` (RecordSet::setTextFilter), also
    // in every result set bound later; an empty text shows every row.
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filterText; }
    // The fields the filter looks at; by default every shown column that holds texts.
    void setFilterFields(const QStringList& fields);
    QVector<int> filterColumns() const;

    // Rows shown, and rows there are before the text filter.
    int shownRows() const;
    int totalRows() const;

    // The key columns that no grid shows (unless shown through a display override).
    static bool isKeyColumn(const QString& field);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followRecordSet(int position);
    void applyTextFilter();
    // Hides the key columns, gives every column its width and the sort indicator; after every
    // change of the model's columns or rows.
    void applyLayout();
    void onHeaderClicked(int column);
    void announceRowCount();

    RecordSetModel* m_model;
    QMetaObject::Connection m_follow;
    bool m_syncing = false; // the grid is following the result set, or the other way round
    bool m_modelChanging = false; // rows are being inserted or removed, or the model is reset
    bool m_pendingRowColChange = false;

    bool m_sortable = false;
    QString m_filterText;
    QStringList m_filterFields;
    GridColumnKeeper* m_columns;

signals:
    // The current cell moved to another row or column.
    void RowColChange();
    void DblClick();
    // A typed character; a host that sets it to 0 discards it.
    void KeyPress(int& keyAscii);
    // The rows shown or their number before the text filter changed.
    void rowCountChanged(int shown, int total);
};
