// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/FullMarkService.h"

#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/marks/FullMarks.h"
#include "core/marks/MarkRange.h"
#include "core/papers/PaperStore.h"
#include "core/services/CheckAndWrite.h"

#include <cmath>

namespace {

// Guards and stores the full marks and mark lines of subjects, their exceptions for single exams,
// and the dates of exams. Values that can be judged alone are checked first, without a
// transaction; what depends on stored rows is checked inside CheckAndWrite, together with the
// write. A subject's own lines apply to the exams that have no row in tblExamSubject, so each
// setter compares the new full mark with just the marks it would govern. The two exam-subject
// setters share writeExamSubjects.
constexpr double kHighestFullMark = 1000;

ServiceResult outOfRange(const QString& message)
{
    return ServiceResult::refused(ServiceResult::Refusal::OutOfRange, message);
}

bool exists(Database& db, NameLists::List list, qint64 id)
{
    return NameLists::hasKey(db, list, id);
}

// The highest mark stored under these conditions; nothing when there is none.
std::optional<double> highestMark(Database& db, const QString& where, const QVariantList& params)
{
    // MAX over no rows gives NULL, which must not be read as a mark of 0. `where` goes into the
    // SQL as it is, so values belong in `params`.
    const QVariant v = db.queryValue(QStringLiteral("SELECT MAX(Mark) FROM tblExam WHERE ") + where, params);
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// Gives a refusal only when a stored mark is really higher: with a highest mark of 95 a full mark
// of 95 passes and 90 is refused. Without stored marks there is nothing to refuse.
std::optional<ServiceResult> belowStoredMark(const std::optional<double>& highest, double full)
{
    if (highest && *highest > full)
        return outOfRange(QStringLiteral("已有成绩高达 %1 分，满分不能低于它。").arg(NumberText(*highest)));
    return std::nullopt;
}

// The order must match the columns 满分, 及格线, 优秀线, 低分线 in both INSERT statements, which put their
// keys in front. All four are plain numbers, so a swap would be stored without an error.
QVariantList linesParams(const MarkLines& l)
{
    return { l.full, l.pass, l.excellent, l.low };
}

} // namespace

ServiceResult FullMarkService::checkLines(const MarkLines& l)
{
    // Written as a negated range so that NaN, for which every comparison is false, is refused too;
    // the same goes for the lines below.
    if (!(l.full > 0 && l.full <= kHighestFullMark))
        return outOfRange(QStringLiteral("满分应大于 0，且不超过 %1。").arg(NumberText(kHighestFullMark)));
    // Neighbouring lines may be equal: full 100, excellent 85, pass 60, low 60 is accepted, while
    // pass 90 with excellent 85 is refused.
    if (!(0 <= l.low && l.low <= l.pass && l.pass <= l.excellent && l.excellent <= l.full))
        return outOfRange(QStringLiteral("分数线应满足：0 ≤ 低分线 ≤ 及格线 ≤ 优秀线 ≤ 满分。"));
    return ServiceResult::done();
}

// Returns nothing when the mark is allowed, otherwise a refusal that describes the range. The
// ranges are loaded from the database on each call, which counts when many marks are checked in a
// loop.
std::optional<ServiceResult> FullMarkService::checkMark(Database& db, double mark, qint64 examId, qint64 subjectId)
{
    // The subject comes first here, the exam first in this method's own parameters; both are
    // qint64, so the compiler would not notice a swap.
    const MarkRange range = MarkRanges::Load(db).of(subjectId, examId);
    if (range.contains(mark))
        return std::nullopt;
    return outOfRange(range.describe() + QStringLiteral("。"));
}

ServiceResult FullMarkService::setSubject(Database& db, qint64 subjectId, const MarkLines& lines)
{
    if (const ServiceResult bad = checkLines(lines); !bad.ok())
        return bad;
    // No mark is written above the new full mark between the look at the highest and the write.
    return CheckAndWrite(
        db,
        [&] {
            if (!exists(db, NameLists::List::Subject, subjectId))
                return ServiceResult::refused(ServiceResult::Refusal::RowGone, QStringLiteral("这个科目已经不在了。"));
            // The marks of the exams that go by the subject's full mark.
            const auto highest = highestMark(
                db,
                QStringLiteral(
                    "SubjectID = ? AND ExamID NOT IN (SELECT ExamID FROM tblExamSubject WHERE SubjectID = ?)"),
                { subjectId, subjectId });
            // Exams with lines of their own were left out of the highest mark: a 130 in an exam
            // with its own full mark of 150 does not stop the subject from going to 100.
            if (const auto refused = belowStoredMark(highest, lines.full))
                return *refused;
            // Inserts the subject's row or, if it has one, replaces all four values in it.
            db.execute(QStringLiteral("INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线) "
                                      "VALUES (?, ?, ?, ?, ?) ON CONFLICT (SubjectID) DO UPDATE SET "
                                      "满分 = excluded.满分, 及格线 = excluded.及格线, 优秀线 = excluded.优秀线, "
                                      "低分线 = excluded.低分线"),
                       QVariantList { subjectId } + linesParams(lines));
            return ServiceResult::done(subjectId);
        },
        std::nullopt, Engine::WriteKind::RulesOverMarks);
}

ServiceResult FullMarkService::setExamSubject(Database& db, qint64 examId, qint64 subjectId,
                                              const std::optional<MarkLines>& lines)
{
    return writeExamSubjects(db, examId, { { subjectId, lines } }, false);
}

ServiceResult FullMarkService::setExamSubjects(Database& db, qint64 examId, const QList<ExamSubjectLines>& subjects)
{
    return writeExamSubjects(db, examId, subjects, true);
}

// Checks and writes the lines of several subjects of one exam, all or none. An entry without lines
// removes the exam's exception, so that the subject's own lines apply again. If a subject is
// listed twice, both entries are checked and the later one stands. `nameSubjects` puts the
// subject's name before a refusal, which a caller with several subjects needs to tell them apart.
ServiceResult FullMarkService::writeExamSubjects(Database& db, qint64 examId, const QList<ExamSubjectLines>& subjects,
                                                 bool nameSubjects)
{
    // Keeps the kind of refusal and rewrites only the message; the name is looked up just when
    // there is something to refuse.
    const auto named = [&](qint64 subjectId, const ServiceResult& r) {
        if (!nameSubjects)
            return r;
        const QString name = NameLists::nameOf(db, NameLists::List::Subject, subjectId);
        return ServiceResult::refused(r.refusal(), QStringLiteral("%1：%2").arg(name, r.message()));
    };
    for (const ExamSubjectLines& s : subjects) {
        if (s.lines) {
            if (const ServiceResult bad = checkLines(*s.lines); !bad.ok())
                return named(s.subjectId, bad);
        }
    }
    return CheckAndWrite(
        db,
        [&] {
            if (!exists(db, NameLists::List::ExamInfo, examId))
                return ServiceResult::refused(ServiceResult::Refusal::RowGone, QStringLiteral("这次考试已经不在了。"));
            // Every check before the first write: a refusal leaves everything as it was.
            for (const ExamSubjectLines& s : subjects) {
                if (!exists(db, NameLists::List::Subject, s.subjectId))
                    return ServiceResult::refused(ServiceResult::Refusal::RowGone,
                                                  QStringLiteral("这个科目已经不在了。"));
                // Removing an exception is checked against the full mark that takes over: with a
                // stored 130, dropping an exam's 150 in favour of the subject's 100 is refused.
                const double full = s.lines ? s.lines->full : FullMarks::OfSubject(db, s.subjectId).full;
                const auto highest
                    = highestMark(db, QStringLiteral("ExamID = ? AND SubjectID = ?"), { examId, s.subjectId });
                if (const auto refused = belowStoredMark(highest, full))
                    return named(s.subjectId, *refused);
                // A paper of questions adds up to its full mark: the two stay the same.
                if (const auto paper = PaperStore::FullMarkOf(db, examId, s.subjectId);
                    paper && std::llround(*paper * 1e6) != std::llround(full * 1e6))
                    return named(
                        s.subjectId,
                        outOfRange(QStringLiteral("本次考试这门科目有试卷，各题满分之和是 %1，满分应与它相同。")
                                       .arg(NumberText(*paper))));
            }
            // Removing an exception that does not exist deletes no row and still counts as done.
            for (const ExamSubjectLines& s : subjects) {
                if (s.lines)
                    db.execute(
                        QStringLiteral("INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线) "
                                       "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (ExamID, SubjectID) DO UPDATE SET "
                                       "满分 = excluded.满分, 及格线 = excluded.及格线, 优秀线 = excluded.优秀线, "
                                       "低分线 = excluded.低分线"),
                        QVariantList { examId, s.subjectId } + linesParams(*s.lines));
                else
                    db.execute(QStringLiteral("DELETE FROM tblExamSubject WHERE ExamID = ? AND SubjectID = ?"),
                               { examId, s.subjectId });
            }
            return ServiceResult::done(examId);
        },
        std::nullopt, Engine::WriteKind::RulesOverMarks);
}

// Stores or replaces the date of an exam; no date removes the stored one. The years 1900 and 2100
// themselves are allowed.
ServiceResult FullMarkService::setExamDate(Database& db, qint64 examId, const std::optional<QDate>& date)
{
    if (date && !(date->isValid() && date->year() >= 1900 && date->year() <= 2100))
        return outOfRange(QStringLiteral("考试日期应在 1900 年到 2100 年之间。"));
    return CheckAndWrite(db, [&] {
        if (!exists(db, NameLists::List::ExamInfo, examId))
            return ServiceResult::refused(ServiceResult::Refusal::RowGone, QStringLiteral("这次考试已经不在了。"));
        if (date)
            db.execute(QStringLiteral("INSERT INTO tblExamDate (ExamID, 考试日期) VALUES (?, ?) "
                                      "ON CONFLICT (ExamID) DO UPDATE SET 考试日期 = excluded.考试日期"),
                       { examId, *date });
        else
            db.execute(QStringLiteral("DELETE FROM tblExamDate WHERE ExamID = ?"), { examId });
        return ServiceResult::done(examId);
    });
}

std::optional<QDate> FullMarkService::examDate(Database& db, qint64 examId)
{
    const QVariant v = db.queryValue(QStringLiteral("SELECT 考试日期 FROM tblExamDate WHERE ExamID = ?"), { examId });
    // Covers both an exam without a date row and a row holding NULL.
    if (v.isNull())
        return std::nullopt;
    // The value may come back as a QDate or as something else, which is read as ISO text such as
    // 2025-01-15. Text that is no date counts as no date rather than as an error.
    const QDate d = v.typeId() == QMetaType::QDate ? v.toDate() : QDate::fromString(v.toString(), Qt::ISODate);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}
