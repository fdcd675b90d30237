// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportOptions.h"
#include "core/import/ImportReport.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class Database;

namespace Import {

// The student a row of a sheet of marks is about, found as the imports of marks find it: by 学号,
// or by 名字 within the grade and class chosen for every row or named by the row's own cells.
class RowStudents
{
public:
    struct Student
    {
        qint64 id = 0;
        QString number;
        QString name;
        qint64 grade = 0;
        qint64 klass = 0;
    };

    // Reads every student once; `grades` and `classes` find the names the rows give.
    RowStudents(Database& db, const SheetMapping& mapping, const Options& options, const NameIndex& grades,
                const NameIndex& classes);
    // Why no row can be read (the grade or class chosen is not there); empty otherwise.
    const QString& failure() const { return m_failure; }
    // The row's student; nothing when the row is refused (the reason is in `report`). A 名字, 年级
    // or 班级 that differs from the stored one beside a 学号 is a warning; a 年级 or 班级 that does
    // not exist is refused.
    std::optional<Student> find(const MappedRow& row, Report& report) const;
    bool byNumber() const { return m_byNumber; }

private:
    static QString placeKey(qint64 grade, qint64 className, const QString& name);

    const Options& m_options;
    const NameIndex& m_grades;
    const NameIndex& m_classes;
    bool m_byNumber = false;
    std::optional<qint64> m_chosenGrade;
    std::optional<qint64> m_chosenClass;
    QString m_failure;
    QHash<qint64, QString> m_gradeNames;
    QHash<qint64, QString> m_classNames;
    QHash<QString, Student> m_byNumberIndex;
    QHash<QString, QList<Student>> m_byName;
};

} // namespace Import
