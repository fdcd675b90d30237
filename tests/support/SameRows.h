// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"

#include <QString>

// Whether two results hold the same rows in the same order, cell by cell (value and kind);
// `why` names the first difference.
inline bool SameRows(const RecordSet& a, const RecordSet& b, QString* why)
{
    if (a.RecordCount() != b.RecordCount() || a.FieldCount() != b.FieldCount()) {
        *why = QStringLiteral("%1 rows of %2 columns against %3 of %4")
                   .arg(a.RecordCount())
                   .arg(a.FieldCount())
                   .arg(b.RecordCount())
                   .arg(b.FieldCount());
        return false;
    }
    for (int r = 0; r < a.RecordCount(); ++r)
        for (int c = 0; c < a.FieldCount(); ++c)
            if (a.valueAt(r, c) != b.valueAt(r, c) || a.kindAt(r, c) != b.kindAt(r, c)) {
                *why = QStringLiteral("row %1, %2: %3 against %4")
                           .arg(r)
                           .arg(a.FieldName(c), a.textAt(r, c), b.textAt(r, c));
                return false;
            }
    return true;
}
