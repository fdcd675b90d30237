// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkEntry.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/marks/MarkWriter.h"

#include <QRegularExpression>

namespace MarkEntry {

namespace {

QVariant keyVariant(const std::optional<qint64>& key)
{
    return key ? QVariant(*key) : QVariant();
}

QVariant subjectKey(Database& db, const QString& subject)
{
    return keyVariant(NameLists::keyOf(db, NameLists::List::Subject, subject));
}

QVariant examKey(Database& db, const QString& exam)
{
    return keyVariant(NameLists::keyOf(db, NameLists::List::ExamInfo, exam));
}

} // namespace

std::optional<double> ParseMark(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

MarkRange RangeOf(Database& db, const QString& subject, const QString& exam)
{
    return MarkRanges::Load(db).of(subjectKey(db, subject).toLongLong(), examKey(db, exam).toLongLong());
}

Outcome Record(Database& db, const ChangeContext& context, qint64 studentId, const QString& subject,
               const QString& exam, const QString& markText, const std::function<bool()>& confirmOverwrite,
               Written* written)
{
    const std::optional<MarkState> state = MarkStateOfText(markText);
    const std::optional<double> mark = state ? std::nullopt : ParseMark(markText);
    if (!mark && !state)
        return Outcome::NotANumber;
    const QVariant subjectId = subjectKey(db, subject);
    if (subjectId.isNull())
        return Outcome::NoSubject;
    const QVariant examId = examKey(db, exam);
    if (examId.isNull())
        return Outcome::NoExam;
    const qint64 subjectKey = subjectId.toLongLong();
    const qint64 examKey = examId.toLongLong();
    if (mark && !MarkRanges::Load(db).of(subjectKey, examKey).contains(*mark))
        return Outcome::OutOfRange;
    const StoredPlace existing = ReadPlace(db, { studentId, subjectKey, examKey });
    const bool exists = existing.markRow || existing.state;
    if (exists && !confirmOverwrite())
        return Outcome::Declined;
    // The student is looked for in the write itself: a student deleted on another computer
    // takes its marks along, and no mark may come after it. Insert and overwrite are the same
    // statement: two computers recording the same mark at once still leave one row, holding
    // the mark that came last.
    // The range again in the write: another computer may have lowered the full mark meanwhile.
    bool studentThere = false;
    bool inRange = false;
    bool byQuestions = false;
    MarkWriter::Change change = MarkWriter::Change::Absent;
    db.transaction(
        [&] {
            studentThere
                = !db.queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE ID = ?"), { studentId }).isNull();
            inRange = !mark || MarkRanges::Load(db).of(subjectKey, examKey).contains(*mark);
            MarkWriter writer(db, context);
            byQuestions = writer.byQuestions(studentId, subjectKey, examKey);
            if (studentThere && inRange && !byQuestions)
                change = state ? writer.setState(studentId, subjectKey, examKey, *state)
                               : writer.set(studentId, subjectKey, examKey, *mark);
            // A state is written where no mark may be written meanwhile (a place holds one or the
            // other); a mark side by side with other computers' marks.
        },
        state ? Engine::WriteKind::RulesOverMarks : Engine::WriteKind::Marks);
    if (!studentThere)
        return Outcome::NoStudent;
    if (byQuestions)
        return Outcome::ByQuestions;
    if (!inRange)
        return Outcome::OutOfRange;
    if (written) {
        *written = {};
        written->subjectId = subjectKey;
        written->examId = examKey;
        written->overwrote = exists;
        if (existing.markRow)
            written->previousMark = existing.mark;
        else
            written->previousState = existing.state;
        written->state = state;
        written->unchanged = change == MarkWriter::Change::Unchanged;
    }
    return exists ? Outcome::Overwritten : Outcome::Inserted;
}

} // namespace MarkEntry
