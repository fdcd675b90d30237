// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/FullMarks.h"

#include "core/data/Database.h"

namespace {

// linesAt() reads by position, so this order must match its own and that of both groups in
// subjectsWithLines().
const QString kLineColumns = QStringLiteral("满分, 及格线, 优秀线, 低分线");

// Takes four neighbouring columns starting at `first`; a null among them becomes 0.
MarkLines linesAt(const RecordSet& rs, int row, int first)
{
    return { rs.valueAt(row, first).toDouble(), rs.valueAt(row, first + 1).toDouble(),
             rs.valueAt(row, first + 2).toDouble(), rs.valueAt(row, first + 3).toDouble() };
}

std::optional<MarkLines> linesOf(Database& db, const QString& sql, const QVariantList& params)
{
    const RecordSetPtr rs = db.openRecordSet(sql, params, Database::Access::ReadOnly);
    if (rs->RecordCount() == 0)
        return std::nullopt;
    return linesAt(*rs, 0, 0);
}

// Every subject (ID, name) with its own lines (columns 2 to 5) and the exam's (6 to 9), both
// possibly missing; `exam` is the exam's key or a statement giving it.
RecordSetPtr subjectsWithLines(Database& db, const QString& exam, const QVariant& param)
{
    // The exam's condition stands in the ON clause: in a WHERE it would drop the subjects for
    // which the exam has no lines. `exam` must hold exactly one placeholder, as one parameter is
    // bound.
    return db.openRecordSet(
        QStringLiteral(
            "SELECT j.ID, j.科目, s.满分, s.及格线, s.优秀线, s.低分线, e.满分, e.及格线, e.优秀线, e.低分线 "
            "FROM tblSubject AS j "
            "LEFT JOIN tblSubjectMarks AS s ON s.SubjectID = j.ID "
            "LEFT JOIN tblExamSubject AS e ON e.SubjectID = j.ID AND e.ExamID = %1 "
            "ORDER BY j.ID")
            .arg(exam),
        { param }, Database::Access::ReadOnly);
}

} // namespace

FullMarks FullMarks::Load(Database& db, const QString& exam)
{
    // Of several exams with this name the one with the lowest ID counts. An unknown name gives
    // NULL, which joins to nothing, so each subject falls back to its own lines or the defaults.
    const RecordSetPtr rs
        = subjectsWithLines(db, QStringLiteral("(SELECT MIN(ID) FROM tblExamInfo WHERE 考试名称 = ?)"), exam);
    FullMarks out;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        const QString subject = rs->textAt(r, 1);
        // Rows come ordered by ID, so of subjects with the same name the lowest ID wins.
        if (out.m_lines.contains(subject))
            continue;
        // 满分 decides for its whole group, so lines are not mixed: an exam's 150 beside a subject's
        // 100 gives 6, and all four values are the exam's.
        const int first = !rs->valueAt(r, 6).isNull() ? 6 : !rs->valueAt(r, 2).isNull() ? 2 : -1;
        out.m_lines.insert(subject, first < 0 ? MarkLines::Defaults(100) : linesAt(*rs, r, first));
    }
    return out;
}

// Unlike Load(), keeps the two sets of lines apart and does not merge subjects of the same name.
QList<FullMarks::SubjectLines> FullMarks::OfExam(Database& db, qint64 examId)
{
    const RecordSetPtr rs = subjectsWithLines(db, QStringLiteral("?"), examId);
    QList<SubjectLines> out;
    for (int r = 0; r < rs->RecordCount(); ++r) {
        SubjectLines l;
        l.subjectId = rs->valueAt(r, 0).toLongLong();
        l.subject = rs->textAt(r, 1);
        l.own = rs->valueAt(r, 2).isNull() ? MarkLines::Defaults(100) : linesAt(*rs, r, 2);
        if (!rs->valueAt(r, 6).isNull())
            l.exam = linesAt(*rs, r, 6);
        out << l;
    }
    return out;
}

MarkLines FullMarks::of(const QString& subject) const
{
    // A name that was not loaded gets the defaults for 100 rather than an error.
    return m_lines.value(subject, MarkLines::Defaults(100));
}

MarkLines FullMarks::OfKeys(Database& db, qint64 examId, qint64 subjectId)
{
    // The exam's lines are asked for first, the same precedence as in Load(); a second query runs
    // only without them.
    if (const auto own = OfExamSubject(db, examId, subjectId))
        return *own;
    return OfSubject(db, subjectId);
}

MarkLines FullMarks::OfSubject(Database& db, qint64 subjectId)
{
    return linesOf(db, QStringLiteral("SELECT %1 FROM tblSubjectMarks WHERE SubjectID = ?").arg(kLineColumns),
                   { subjectId })
        .value_or(MarkLines::Defaults(100));
}

std::optional<MarkLines> FullMarks::OfExamSubject(Database& db, qint64 examId, qint64 subjectId)
{
    // An empty result means no such row, which OfKeys() takes as the sign to go by the subject's
    // lines.
    return linesOf(db,
                   QStringLiteral("SELECT %1 FROM tblExamSubject WHERE ExamID = ? AND SubjectID = ?").arg(kLineColumns),
                   { examId, subjectId });
}
