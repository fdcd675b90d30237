#pragma once

#include "MarkLines.h"

#include <QHash>
#include <QString>

namespace Reports {

// The full marks and lines of the subjects of one exam: the exam's own where it has them,
// otherwise the subject's, otherwise the defaults (100, 60, 85, 40).
class FullMarks
{
public:
    // Throws DbError.
    static FullMarks Load(const QString& exam);

    MarkLines of(const QString& subject) const;
    void set(const QString& subject, const MarkLines& lines) { m_lines.insert(subject, lines); }

private:
    QHash<QString, MarkLines> m_lines;
};

} // namespace Reports
