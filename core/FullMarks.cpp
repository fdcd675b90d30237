/*
 * Finds the full mark and the other three lines of a subject, looking first at the exam's own
 * entry, then at the subject's, then at Defaults(100). Load() does this for all subjects in one
 * query and keeps the results by subject name for of(). OfKeys() works by keys instead and asks
 * the database on each call.
 */
#include "FullMarks.h"

#include "clsCurrentDb.h"

namespace {

const QString kLineColumns = QStringLiteral("满分, 及格线, 优秀线, 低分线");

// The four columns must stand side by side in the order of kLineColumns, since they are read by
// offset.
MarkLines linesAt(const RecordSet& rs, int row, int first)
{
    return { rs.valueAt(row, first).toDouble(), rs.valueAt(row, first + 1).toDouble(),
             rs.valueAt(row, first + 2).toDouble(), rs.valueAt(row, first + 3).toDouble() };
}

std::optional<MarkLines> linesOf(const QString& sql, const QVariantList& params)
{
    const RecordSetPtr rs = CurrentDb().OpenRecordset(sql, params, 1, 1);
    if (rs->RecordCount() == 0)
        return std::nullopt;
    return linesAt(*rs, 0, 0);
}

} // namespace

// Of several exams with one name the lowest ID counts; an unknown name still returns the subjects,
// with their own lines.
FullMarks FullMarks::Load(const QString& exam)
{
    // Every subject with its own lines and the exam's, both possibly missing.
    const RecordSetPtr rs = CurrentDb().OpenRecordset(
        QStringLiteral("SELECT j.科目, s.满分, s.及格线, s.优秀线, s.低分线, e.满分, e.及格线, e.优秀线, e.低分线 "
                       "FROM tblSubject AS j "
                       "LEFT JOIN tblSubjectMarks AS s ON s.SubjectID = j.ID "
                       "LEFT JOIN tblExamSubject AS e ON e.SubjectID = j.ID "
                       "AND e.ExamID = (SELECT MIN(ID) FROM tblExamInfo WHERE 考试名称 = ?) "
                       "ORDER BY j.ID"),
        { exam }, 1, 1);
    FullMarks out;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString subject = rs->textAt(r, 0);
        if (out.m_lines.contains(subject))
            continue;
        // The lines come as one set from a single source, chosen by its full mark: column 5 is the
        // exam's, column 1 the subject's, -1 neither.
        const int first = !rs->valueAt(r, 5).isNull() ? 5 : !rs->valueAt(r, 1).isNull() ? 1 : -1;
        out.m_lines.insert(subject, first < 0 ? MarkLines::Defaults(100) : linesAt(*rs, r, first));
    }
    return out;
}

MarkLines FullMarks::of(const QString& subject) const
{
    return m_lines.value(subject, MarkLines::Defaults(100));
}

MarkLines FullMarks::OfKeys(qint64 examId, qint64 subjectId)
{
    if (const auto own = OfExamSubject(examId, subjectId))
        return *own;
    return OfSubject(subjectId);
}

MarkLines FullMarks::OfSubject(qint64 subjectId)
{
    return linesOf(QStringLiteral("SELECT %1 FROM tblSubjectMarks WHERE SubjectID = ?").arg(kLineColumns),
                   { subjectId })
        .value_or(MarkLines::Defaults(100));
}

std::optional<MarkLines> FullMarks::OfExamSubject(qint64 examId, qint64 subjectId)
{
    return linesOf(QStringLiteral("SELECT %1 FROM tblExamSubject WHERE ExamID = ? AND SubjectID = ?").arg(kLineColumns),
                   { examId, subjectId });
}
