// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ReportChoices.h"

#include "core/data/Database.h"

namespace Reports {

namespace {

// Runs one read-only query and collects its first column, skipping empty texts and names already
// taken. The three public functions differ just in their query, whose ORDER BY ID settles the list
// order; a repeated name keeps its first place.
QStringList names(Database& db, const char* sql)
{
    const RecordSetPtr rs = db.openRecordSet(QString::fromUtf8(sql), {}, Database::Access::ReadOnly);
    QStringList out;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

} // namespace

QStringList GradeNames(Database& db)
{
    return names(db, "SELECT 年级名称 FROM tblYear ORDER BY ID");
}

QStringList ClassNamesInOrder(Database& db)
{
    return names(db, "SELECT 班级名称 FROM tblClass ORDER BY ID");
}

QStringList SubjectNames(Database& db)
{
    return names(db, "SELECT 科目 FROM tblSubject ORDER BY ID");
}

} // namespace Reports
