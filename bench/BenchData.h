// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/school/DemoSchool.h"

#include <QString>

// The schools the benchmark measures on: made once with the demo-school generator of
// veltrane-admin and kept in a cache folder outside the source tree. A school's file name
// carries its scale, its seed and a hash of the schema, so a changed schema makes a new file.
namespace BenchData {

// ${XDG_CACHE_HOME:-$HOME/.cache}/veltrane-bench
QString CacheFolder();

QString ScaleName(DemoSchool::Scale scale);

// The cached school of this scale and seed, generated first when it is missing (a few
// seconds for the large school). Its working tables hold their rows, as after an analysis
// window opened. Progress goes to stderr. Throws DbError when the file cannot be made.
QString School(DemoSchool::Scale scale, quint64 seed);

// The large school with papers of questions for its four latest exams (25 questions per subject:
// about 2.9 million marks per question, DemoSchool::addPapers under the same seed), made from the
// cached large school once and cached beside it. Its subject marks and working tables are the
// large school's.
QString PaperSchool(quint64 seed);

// A copy of `database` in `folder`, for a figure that writes; a school on a server itself.
QString WorkingCopy(const QString& database, const QString& folder);

// How many rows qryExam lists in the school CurrentDb() is connected to: its joins counted
// without its order, for which the engine would sort every mark (tblExam keeps no index in
// mark order).
qint64 ListedMarks();

} // namespace BenchData
