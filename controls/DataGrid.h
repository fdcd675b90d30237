#pragma once

#include "RecordSet.h"
#include "RecordSetModel.h"

#include <QTableView>

#include <optional>

// A grid bound to a result set. It shows all the result's columns (or the grid's own) and
// shares one current row with the result set in both directions: moving in the grid moves
// the result set, moving the result set (or deleting its row) moves the grid.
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

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followRecordSet(int position);

    RecordSetModel* m_model;
    QMetaObject::Connection m_follow;
    bool m_syncing = false; // the grid is following the result set, or the other way round
    bool m_modelChanging = false; // rows are being inserted or removed, or the model is reset
    bool m_pendingRowColChange = false;

signals:
    // The current cell moved to another row or column.
    void RowColChange();
    void DblClick();
    // A typed character; a host that sets it to 0 discards it.
    void KeyPress(int& keyAscii);
};
