// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class Database;

// The names the report windows offer to choose from, each once, in list order (by key); the
// exams in their order (ExamsInOrder). Throw DbError.
namespace Reports {

QStringList GradeNames(Database& db);
QStringList ClassNamesInOrder(Database& db);
QStringList SubjectNames(Database& db);

} // namespace Reports
