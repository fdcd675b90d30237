/*
 * Gives a subject the lines set for it, or else the defaults for 100.
 */
#include "FullMarks.h"

namespace Reports {

FullMarks FullMarks::Load(const QString& exam)
{
    Q_UNUSED(exam);
    return {};
}

MarkLines FullMarks::of(const QString& subject) const
{
    return m_lines.value(subject, MarkLines::Defaults(100));
}

} // namespace Reports
