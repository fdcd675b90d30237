#pragma once

#include <QStringList>

// The names the report windows offer to choose from, each once, in list order (by key); the
// exams in their order (ExamsInOrder). Throw DbError.
namespace Reports {

QStringList GradeNames();
QStringList ClassNamesInOrder();
QStringList SubjectNames();

} // namespace Reports
