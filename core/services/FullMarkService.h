// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkLines.h"
#include "core/services/ServiceResult.h"

#include <QDate>
#include <QList>

#include <optional>

class Database;

// What each subject is marked out of: a full mark is never set below a mark stored under it, so
// that every stored mark keeps within the one range rule (MarkRange), which every path that
// stores a mark checks in its own write.
// Each call checks and writes in one write transaction of `db`. Failures of the engine
// are thrown as DbError.
class FullMarkService
{
public:
    // Refused (OutOfRange) unless 0 < 满分 ≤ 1000 and 0 ≤ 低分线 ≤ 及格线 ≤ 优秀线 ≤ 满分.
    static ServiceResult checkLines(const MarkLines& lines);

    // Nothing when the mark may be stored for this exam and subject (MarkRange); otherwise the
    // refusal (OutOfRange, "成绩应在 0 到 100 之间。"). Call it inside the write that stores
    // the mark, so that no full mark changes between the check and the write.
    static std::optional<ServiceResult> checkMark(Database& db, double mark, qint64 examId, qint64 subjectId);

    // The subject's full mark and lines, for every exam that has none of its own. Refused: the
    // lines (checkLines), a mark of such an exam above the new full mark, a subject not there.
    static ServiceResult setSubject(Database& db, qint64 subjectId, const MarkLines& lines);
    // An exam's own full mark and lines for a subject; nothing: back to the subject's. Refused:
    // the lines, a mark of the exam and subject above the full mark it would go by, an exam or
    // subject not there.
    static ServiceResult setExamSubject(Database& db, qint64 examId, qint64 subjectId,
                                        const std::optional<MarkLines>& lines);
    // The same for several subjects of an exam at once: all of them, or none when one is refused
    // (the message begins with the subject's name).
    struct ExamSubjectLines
    {
        qint64 subjectId = 0;
        std::optional<MarkLines> lines;
    };
    static ServiceResult setExamSubjects(Database& db, qint64 examId, const QList<ExamSubjectLines>& subjects);
    // The day the exam was held; nothing clears it. Refused: a day before 1900 or after 2100, an
    // exam not there.
    static ServiceResult setExamDate(Database& db, qint64 examId, const std::optional<QDate>& date);
    // The exam's date; nothing when it has none.
    static std::optional<QDate> examDate(Database& db, qint64 examId);

private:
    static ServiceResult writeExamSubjects(Database& db, qint64 examId, const QList<ExamSubjectLines>& subjects,
                                           bool nameSubjects);
};
