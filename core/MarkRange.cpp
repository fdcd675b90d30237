/*
 * Serves mark ranges by subject and exam; a pair without an entry gets the default MarkRange.
 */
#include "MarkRange.h"

#include "Format.h"

QString MarkRange::describe() const
{
    return QStringLiteral("成绩应在 %1 到 %2 之间").arg(NumberText(lowest), NumberText(highest));
}

MarkRanges MarkRanges::Load()
{
    return {};
}

MarkRange MarkRanges::of(qint64 subjectId, qint64 examId) const
{
    return m_ranges.value({ subjectId, examId }, MarkRange {});
}
