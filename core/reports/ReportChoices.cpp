#include "core/reports/ReportChoices.h"

#include "core/data/Database.h"

namespace Reports {

namespace {

QStringList names(const char* sql)
{
    const RecordSetPtr rs = CurrentDb().openRecordSet(QString::fromUtf8(sql), {}, Database::Access::ReadOnly);
    QStringList out;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
        if (!name.isEmpty() && !out.contains(name))
            out << name;
    }
    return out;
}

} // namespace

QStringList GradeNames()
{
    return names("SELECT 年级名称 FROM tblYear ORDER BY ID");
}

QStringList ClassNamesInOrder()
{
    return names("SELECT 班级名称 FROM tblClass ORDER BY ID");
}

QStringList SubjectNames()
{
    return names("SELECT 科目 FROM tblSubject ORDER BY ID");
}

} // namespace Reports
