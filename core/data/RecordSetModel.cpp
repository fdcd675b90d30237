// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/RecordSetModel.h"

#include "core/data/RecordEdit.h"

#include "core/base/Format.h"
#include "core/db/DbError.h"

// Shows a RecordSet as a Qt table model. The column map built by rebuildColumns() links each model
// column to a field of the result, and data(), flags() and setData() look their field up in it
// through fieldOf(), so a column with a negative field shows nothing and takes no edits.
// Overrides, write transforms and editable marks are keyed by lower-case field name, apart from
// the record set, so they stay when another one is set. Row changes come in as signals of the
// record set and go out as the matching begin and end calls of the model.
RecordSetModel::RecordSetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void RecordSetModel::setRecordSet(RecordSetPtr rs)
{
    beginResetModel();
    // The old record set may live on elsewhere; if it stayed connected, its inserts and resets
    // would be announced as changes of the new one.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_rs = std::move(rs);
    rebuildColumns();
    connectRecordSet();
    endResetModel();
}

void RecordSetModel::setGridColumns(const QList<GridColumn>& columns)
{
    beginResetModel();
    m_gridColumns = columns;
    rebuildColumns();
    endResetModel();
}

void RecordSetModel::rebuildColumns()
{
    m_fields.clear();
    m_headings.clear();
    // Without a record set both lists stay empty, so the model has no columns even when grid
    // columns are set.
    if (!m_rs)
        return;
    if (m_gridColumns.isEmpty()) {
        for (int i = 0; i < m_rs->FieldCount(); ++i) {
            m_fields << i;
            m_headings << m_headingOf.value(m_rs->FieldName(i).toLower(), m_rs->FieldName(i));
        }
        return;
    }
    // Grid columns keep their own order and headings; a heading from setHeading() is used only
    // while this list is empty.
    for (const auto& g : std::as_const(m_gridColumns)) {
        m_fields << m_rs->FieldIndex(g.field);
        m_headings << g.heading;
    }
}

void RecordSetModel::connectRecordSet()
{
    if (!m_rs)
        return;
    // Each about-to signal opens a change that the signal after it closes. Views need the begin
    // call before the row count moves, so the record set has to emit the first signal ahead of its
    // change.
    RecordSet* rs = m_rs.get();
    m_connections << connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    m_connections << connect(rs, &RecordSet::reset, this, [this] { endResetModel(); });
    m_connections << connect(rs, &RecordSet::aboutToInsertRow, this, [this](int p) { beginInsertRows({}, p, p); });
    m_connections << connect(rs, &RecordSet::rowInserted, this, [this](int) { endInsertRows(); });
    m_connections << connect(rs, &RecordSet::aboutToRemoveRow, this, [this](int p) { beginRemoveRows({}, p, p); });
    m_connections << connect(rs, &RecordSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    m_connections << connect(rs, &RecordSet::rowChanged, this, [this](int p) {
        // With no columns the last index would be column -1, which is no valid range to announce.
        if (!m_fields.isEmpty())
            emit dataChanged(index(p, 0), index(p, int(m_fields.size()) - 1));
    });
}

void RecordSetModel::setEditable(const QString& field, bool editable)
{
    if (editable)
        m_editable.insert(field.toLower());
    else
        m_editable.remove(field.toLower());
}

void RecordSetModel::setDisplayOverride(const QString& field, std::function<QVariant(const QVariant&)> f)
{
    m_display.insert(field.toLower(), std::move(f));
}

std::function<QString(const QVariant&)> RecordSetModel::displayTextOf(const QString& field) const
{
    const auto it = m_display.constFind(field.toLower());
    if (it == m_display.cend())
        return {};
    // The function is captured by copy, so the returned one still works after the override is
    // replaced or the model is gone.
    return [f = *it](const QVariant& v) { return DefaultText(f(v)); };
}

void RecordSetModel::setHeading(const QString& field, const QString& heading)
{
    m_headingOf.insert(field.toLower(), heading);
    // Only heading texts can change here, not the number of columns, so a header signal is enough
    // and views keep their selection, which a reset would lose.
    rebuildColumns();
    if (!m_headings.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_headings.size()) - 1);
}

void RecordSetModel::setWriteTransform(const QString& field, std::function<QVariant(const QVariant&)> f)
{
    m_write.insert(field.toLower(), std::move(f));
}

int RecordSetModel::fieldOf(int modelColumn) const
{
    // A column outside the map, such as the -1 of an invalid index, gives -1, which callers take
    // as no field.
    return m_fields.value(modelColumn, -1);
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    if (parent.isValid() || !m_rs)
        return 0;
    return m_rs->RecordCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_rs)
        return 0;
    return int(m_fields.size());
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_rs || index.row() >= rowCount())
        return {};
    const int field = fieldOf(index.column());
    if (field < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant v = m_rs->valueAt(index.row(), field);
        // The override answers for EditRole as well, so an editor opens with the replacement and
        // not with the stored value.
        if (auto it = m_display.constFind(m_rs->FieldName(field).toLower()); it != m_display.cend())
            return (*it)(v);
        if (role == Qt::EditRole)
            return v;
        // Averages and other fractions show two decimals at most; the value itself is kept for
        // editing and export.
        if (m_rs->kindAt(index.row(), field) == ResultTable::Kind::Real)
            return GridNumberText(v.toDouble());
        return DefaultText(v);
    }
    case Qt::TextAlignmentRole: {
        // A value shown as a text (a key as its name) reads as one.
        if (m_display.contains(m_rs->FieldName(field).toLower()))
            return {};
        // The kind is asked per cell: an empty cell in a column of numbers keeps the view's
        // default alignment.
        const auto k = m_rs->kindAt(index.row(), field);
        if (k == ResultTable::Kind::Int || k == ResultTable::Kind::Real)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    default:
        return {};
    }
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    return section + 1;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int field = fieldOf(index.column());
    if (m_rs && field >= 0 && m_rs->isUpdatable() && m_editable.contains(m_rs->FieldName(field).toLower()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Passing the flags test also means that there is a record set and that the field is not
    // negative, which the lines below rely on.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int field = fieldOf(index.column());
    QVariant stored = value;
    if (auto it = m_write.constFind(m_rs->FieldName(field).toLower()); it != m_write.cend())
        stored = (*it)(value);
    try {
        // RecordEdit is given no row, so the record set must stand on the edited row first. Its
        // position is not put back afterwards.
        m_rs->setAbsolutePosition(index.row());
        RecordEdit edit(m_rs);
        edit.setField(field, stored);
        edit.update();
    } catch (const DbError& e) {
        emit writeFailed(e);
        return false;
    }
    return true;
}
