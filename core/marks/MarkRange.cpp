// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkRange.h"

#include "core/base/Format.h"
#include "core/data/Database.h"

// Holds the full marks in two hashes, one by subject and one by subject and exam, and answers from
// them which range a mark must lie in. Load fills both with one query each, so checking many marks
// costs no further reads. A full mark changed afterwards is not seen until the next Load.
QString MarkRange::describe() const
{
    return QStringLiteral("成绩应在 %1 到 %2 之间").arg(NumberText(lowest), NumberText(highest));
}

MarkRanges MarkRanges::Load(Database& db)
{
    MarkRanges r;
    const RecordSetPtr subjects = db.openRecordSet(QStringLiteral("SELECT SubjectID, 满分 FROM tblSubjectMarks"), {},
                                                   Database::Access::ReadOnly);
    for (int i = 0; i < subjects->RecordCount(); ++i)
        r.m_subjects.insert(subjects->valueAt(i, 0).toLongLong(), subjects->valueAt(i, 1).toDouble());
    const RecordSetPtr exams = db.openRecordSet(QStringLiteral("SELECT SubjectID, ExamID, 满分 FROM tblExamSubject"),
                                                {}, Database::Access::ReadOnly);
    for (int i = 0; i < exams->RecordCount(); ++i)
        r.m_exams.insert({ exams->valueAt(i, 0).toLongLong(), exams->valueAt(i, 1).toLongLong() },
                         exams->valueAt(i, 2).toDouble());
    return r;
}

MarkRange MarkRanges::of(qint64 subjectId, qint64 examId) const
{
    // With a full mark of 150 for a subject and 120 for it in one exam, that exam gives 0 to 120
    // and other exams 0 to 150; a subject found in neither hash keeps 0 to 100.
    MarkRange range;
    if (const auto own = m_exams.constFind({ subjectId, examId }); own != m_exams.cend())
        range.highest = *own;
    else if (const auto subject = m_subjects.constFind(subjectId); subject != m_subjects.cend())
        range.highest = *subject;
    return range;
}
