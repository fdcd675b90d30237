// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class Database;

namespace Reports {

// Every exam name in the order trends show exams: by 考试日期, and the exams without a date
// after them in the order they were added. Throws DbError.
QStringList ExamsInOrder(Database& db);

// `names` sorted by ExamsInOrder(); names it does not know go last, in their given order.
QStringList SortedExams(const QStringList& names, const QStringList& order);

} // namespace Reports
