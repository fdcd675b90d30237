// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/Database.h"
#include "core/import/ImportReport.h"

#include <QStringList>

// What the tests of the imports compare: every row of some tables (all an import that was refused
// must leave as it was), and where the report found its problems.

// Every row of each table, in key order, as "table|cell|cell…".
inline QStringList TableRows(const QStringList& tables)
{
    QStringList rows;
    for (const QString& table : tables) {
        const RecordSetPtr rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM %1 ORDER BY ID").arg(table));
        for (int r = 0; r < rs->RecordCount(); ++r) {
            QStringList cells { table };
            for (int c = 0; c < rs->FieldCount(); ++c)
                cells << rs->textAt(r, c);
            rows << cells.join(u'|');
        }
    }
    return rows;
}

// "行 列" of each problem of that kind, as "3 C".
inline QStringList ProblemPositions(const Import::Report& r, Import::Problem::Severity severity)
{
    QStringList out;
    for (const Import::Problem& p : r.problems) {
        if (p.severity == severity)
            out << QStringLiteral("%1 %2").arg(p.row).arg(Import::Report::ColumnLetters(p.column));
    }
    return out;
}
