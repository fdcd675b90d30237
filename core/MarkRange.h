#pragma once

#include <QHash>
#include <QString>

// The one rule for the range of a mark: from 0 up to the full mark of its subject in its exam.
// Every path that stores a mark (score entry, the class mark sheet, the import, the tool) checks
// it here. Until full marks are kept per subject and exam, every subject's full mark is 150.
struct MarkRange
{
    double lowest = 0;
    double highest = 150;

    bool contains(double mark) const { return mark >= lowest && mark <= highest; }
    // "成绩应在 0 到 150 之间" for a message.
    QString describe() const;
};

// The ranges of every subject and exam, read once for a unit of work that checks many marks.
class MarkRanges
{
public:
    // Throws DbError.
    static MarkRanges Load();
    MarkRange of(qint64 subjectId, qint64 examId) const;

private:
    QHash<QPair<qint64, qint64>, MarkRange> m_ranges; // (subject, exam) with a full mark of its own
};
