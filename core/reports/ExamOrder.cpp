#include "ExamOrder.h"

#include "clsCurrentDb.h"

#include <QHash>

#include <algorithm>

namespace Reports {

QStringList ExamsInOrder()
{
    const RecordSetPtr rs
        = CurrentDb().OpenRecordset(QStringLiteral("SELECT 考试名称 FROM tblExamInfo ORDER BY ID"), {}, 1, 1);
    QStringList names;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString name = rs->textAt(r, 0);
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
        return position.value(a, order.size()) < position.value(b, order.size());
    });
    return out;
}

} // namespace Reports
