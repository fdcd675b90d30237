// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/StudentResults.h"

#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/reports/GradeExamMarks.h"

namespace Reports {

// Loads one exam of a grade once and answers later questions from memory. The slips are built with
// levels and the ranks are kept beside them, so a caller can show either. The table of totals is
// refreshed first because the ranks are read from it.
GradeResults GradeResults::Load(Database& db, const QString& grade, const QString& exam)
{
    WorkTables::Refresh(db, WorkTables::Table::StudentTotals);
    const GradeExamMarks marks = GradeExamMarks::Load(db, grade, exam);
    GradeResults results;
    results.m_ranks = TotalRanks::Load(db, grade, exam);
    // No class means the whole grade, no comparison exam, levels on, default shares and no lost
    // questions.
    const SlipRequest request { grade, exam, QString(), QString(), true, {}, false };
    results.m_slips = ScoreSlips::Build(request, marks, results.m_ranks, nullptr);
    for (int i = 0; i < results.m_slips.slips.size(); ++i) {
        const ScoreSlip& s = results.m_slips.slips[i];
        results.m_slipOf.insert(s.studentId, i);
        // Only students with a rank count, so that the class sizes cover the same students as the
        // ranks and gradeSize().
        if (results.m_ranks.of(s.studentId))
            ++results.m_classSizes[s.klass];
    }
    return results;
}

// The pointer leads into this object's own list, so it must not be used after the object is gone.
const ScoreSlip* GradeResults::slipOf(qint64 student) const
{
    const auto it = m_slipOf.constFind(student);
    return it == m_slipOf.cend() ? nullptr : &m_slips.slips[*it];
}

} // namespace Reports

namespace Reports {

std::optional<StudentCard> StudentCard::Load(Database& db, qint64 student)
{
    // Left joins, so that a student whose grade or class row is missing is still found.
    const auto row = db.query(
        QStringLiteral("SELECT s.ID, s.学号, s.名字, y.年级名称, c.班级名称 FROM tblStudent AS s "
                       "LEFT JOIN tblYear AS y ON y.ID = s.YearID LEFT JOIN tblClass AS c ON c.ID = s.ClassID "
                       "WHERE s.ID = ?"),
        { student });
    if (row->rowCount() != 1)
        return std::nullopt;
    // The columns are selected in the order of the struct's fields; a change to one needs the same
    // change to the other.
    return StudentCard { row->intAt(0, 0), row->textAt(0, 1), row->textAt(0, 2), row->textAt(0, 3), row->textAt(0, 4) };
}

} // namespace Reports
