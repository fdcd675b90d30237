// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/db/DbError.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>

#include <functional>

// A table model over a result set: every column with its name as heading (or the columns and
// headings a grid defines), values read straight from the result's compact storage as the
// view asks for them. Rows added or deleted through the result set show at once.
//
// Cells a grid marks editable are written back through the result set; on a failure the cell
// keeps its value, setData returns false and writeFailed() carries the error, for the grid to
// show.
class RecordSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct GridColumn
    {
        QString field; // column of the result set
        QString heading; // shown in the header
    };

    explicit RecordSetModel(QObject* parent = nullptr);

    void setRecordSet(RecordSetPtr rs);
    const RecordSetPtr& recordSet() const { return m_rs; }
    // The grid's own columns; an empty list shows every column of the result set.
    void setGridColumns(const QList<GridColumn>& columns);
    void setEditable(const QString& field, bool editable);
    // What a cell shows instead of its value (a password column shows a mask).
    void setDisplayOverride(const QString& field, std::function<QVariant(const QVariant&)> f);
    // The text a cell of the field shows through its display override; empty when it has none.
    std::function<QString(const QVariant&)> displayTextOf(const QString& field) const;
    // The heading of a field shown under another name than its own (a key shown as its name).
    void setHeading(const QString& field, const QString& heading);
    // What is stored when a cell is edited (a password is stored hashed).
    void setWriteTransform(const QString& field, std::function<QVariant(const QVariant&)> f);

    // The result set's column shown in a model column.
    int fieldOf(int modelColumn) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void writeFailed(const DbError& error);

private:
    void connectRecordSet();
    void rebuildColumns();

    RecordSetPtr m_rs;
    QList<GridColumn> m_gridColumns;
    QVector<int> m_fields; // result column of each model column
    QVector<QString> m_headings;
    QSet<QString> m_editable; // lower-case field names
    QHash<QString, std::function<QVariant(const QVariant&)>> m_display;
    QHash<QString, std::function<QVariant(const QVariant&)>> m_write;
    QHash<QString, QString> m_headingOf; // lower-case field names
    QList<QMetaObject::Connection> m_connections;
};
