// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"

#include <QString>
#include <QVariant>

#include <map>

class Database;

// Writes rows of a result set back to the one table they come from (a result of
// Database::openRecordSet that isUpdatable()), on the connection it was read on, and then shows
// in the result set what the database holds: the row as stored after an update, a new row
// appended and made current, a deleted row taken out.
//
// Each write is one transaction; the result set's rows change only after the database accepted
// it. A failure throws DbError and leaves both as they were (the values set stay pending, so the
// caller may try again or cancel).
class RecordEdit
{
public:
    enum class Mode { None, Editing, Adding };

    // Throws DbError (ReadOnlyResult) when the rows cannot be written back.
    explicit RecordEdit(RecordSetPtr rows);

    // Values of a new row; update() inserts it (the database gives its key).
    void addNew();
    // A value of the current row (or of the new row after addNew()), written by update(). The row
    // that is changed is the one current at the first value set.
    void setField(int col, const QVariant& value);
    void setField(const QString& name, const QVariant& value);
    // The value a column has with the values set so far: the pending one, else the stored one
    // (null for a new row).
    QVariant value(int col) const;
    QVariant value(const QString& name) const;
    Mode mode() const { return m_mode; }

    void update();
    void cancel();
    // Deletes the current row (a new row not yet written is only forgotten). A row another
    // computer deleted first is gone as wanted.
    void remove();

    // Shows the row with this key as the database holds it now, after a write made elsewhere
    // (by a service): its values replaced; appended as the current row when the result does not
    // hold it yet; removed when the database no longer has it. Writes nothing.
    static void resync(const RecordSetPtr& rows, const QVariant& key);

private:
    std::unique_ptr<ResultTable> reread(Database& db, const QVariant& key) const;

    RecordSetPtr m_rows;
    Mode m_mode = Mode::None;
    int m_row = -1; // the physical row being changed
    std::map<int, QVariant> m_values;
};
