// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ExamOrder.h"

#include "core/data/Database.h"

#include <QHash>

#include <algorithm>

namespace Reports {

// Settles the order trends show exams in and sorts lists of exam names by it. ExamsInOrder() reads
// that order from the database, and its result is what SortedExams() expects as `order`.
QStringList ExamsInOrder(Database& db)
{
    // Dated exams by their date, then the others in the order they were added.
    const RecordSetPtr rs = db.openRecordSet(
        QStringLiteral("SELECT i.考试名称 FROM tblExamInfo AS i LEFT JOIN tblExamDate AS d ON d.ExamID = i.ID "
                       "ORDER BY CASE WHEN d.考试日期 IS NULL THEN 1 ELSE 0 END, d.考试日期, i.ID"),
        {}, Database::Access::ReadOnly);
    QStringList names;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
        // Several exams can share a name; only the first row counts, so the name stands at its
        // earliest date.
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QStringList SortedExams(const QStringList& names, const QStringList& order)
{
    QHash<QString, qsizetype> position;
    for (qsizetype i = 0; i < order.size(); ++i)
        position.insert(order[i], i);
    QStringList out = names;
    std::stable_sort(out.begin(), out.end(), [&](const QString& a, const QString& b) {
        // An unknown name gets order.size(), one past the last real position.
        return position.value(a, order.size()) < position.value(b, order.size());
    });
    return out;
}

} // namespace Reports
