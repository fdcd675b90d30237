// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPair>
#include <QString>

class Database;

// The one rule for the range of a mark: from 0 up to the full mark of its subject in its exam
// (the exam's own full mark for the subject where it has one, otherwise the subject's,
// otherwise 100; see FullMarks). Every path that stores a mark (score entry, the class mark
// sheet, the import, the tool) checks it here, inside the write that stores the mark.
struct MarkRange
{
    double lowest = 0;
    double highest = 100;

    bool contains(double mark) const { return mark >= lowest && mark <= highest; }
    // "成绩应在 0 到 100 之间" for a message.
    QString describe() const;
};

// The ranges of every subject and exam, read once for a unit of work that checks many marks.
class MarkRanges
{
public:
    // Throws DbError.
    static MarkRanges Load(Database& db);
    MarkRange of(qint64 subjectId, qint64 examId) const;

private:
    QHash<qint64, double> m_subjects; // subject with a full mark of its own
    QHash<QPair<qint64, qint64>, double> m_exams; // (subject, exam) with a full mark of its own
};
