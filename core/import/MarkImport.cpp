// SPDX-License-Identifier: GPL-3.0-or-later
// Marks from a sheet, in either shape: one row per student with a column per subject, or one
// row per mark (学号, 考试, 科目, 成绩). Students are found by 学号, or by 名字 within a grade
// and class; the exam is the one chosen for every row, or each row's 考试 cell.
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"
#include "core/import/RowStudents.h"
#include "core/marks/MarkRange.h"
#include "core/marks/MarkWriter.h"
#include "core/sheets/CellText.h"

#include <QHash>

namespace Import {

namespace {

// A mark to write once every row is checked.
struct Planned
{
    MarkKey key; // the exam's key is below 0 while it is a name still to create
    double value = 0;
    std::optional<MarkState> state; // 缺考 or 免考 instead of the mark
};

QString shownValue(const MarkOrState& v)
{
    return v.state ? MarkStateText(*v.state) : CellText::FromNumber(v.mark.value_or(0));
}

} // namespace

// Works in two passes: the row callback checks cells and fills `planned` without writing a mark,
// then planned exams are created and the marks written. Counts are raised while checking, so a dry
// run reports them too. They are already in `report` when NeedsRules is thrown, so the second run
// has to start with an empty one.
void ImportMarks(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress, bool mayCreateNames)
{
    NameIndex exams(db, NameListService::List::ExamInfo);
    NameIndex subjects(db, NameListService::List::Subject);
    NameIndex grades(db, NameListService::List::Year);
    NameIndex classes(db, NameListService::List::Class);

    // The exam of every row, when one is chosen.
    std::optional<qint64> chosenExam;
    // A chosen exam wins over the rows' 考试 cells, which are then not read. A failure here ends the
    // import before any row is looked at.
    if (!options.exam.isEmpty()) {
        chosenExam = ExamOf(exams, options.exam, options.createMissing, &report.failure);
        if (!chosenExam)
            return;
    }
    const RowStudents students(db, mapping, options, grades, classes);
    if (!students.failure().isEmpty()) {
        report.failure = students.failure();
        return;
    }
    const bool byNumber = students.byNumber();

    // The subject columns of a sheet with one row per student.
    struct SubjectColumn
    {
        int column;
        QString heading;
        qint64 subject;
    };
    QList<SubjectColumn> subjectColumns;
    if (!mapping.isLong()) {
        for (const MappedColumn& c : mapping.columns()) {
            if (c.field == Field::SubjectMark) {
                // Looked up once per column, so the rows below work with subject keys and need no
                // names.
                if (const std::optional<qint64> s = subjects.find(c.subject))
                    subjectColumns << SubjectColumn { c.index, c.heading, *s };
            }
        }
    }

    const MarkRanges ranges = MarkRanges::Load(db);
    MarkWriter writer(db, context);
    // Catches a mark given twice, by two rows of a long sheet or by two columns of one row that
    // lead to the same subject.
    QHash<MarkKey, int> seen; // each mark's first row
    // The exam is part of the key because a sheet with a 考试 column may hold the same student once
    // per exam.
    QHash<QPair<qint64, qint64>, int> studentRows; // (student, exam) → its row, one row per student
    QList<Planned> planned;

    ForEachRow(sheet, mapping, progress, [&](const MappedRow& row) {
        const auto refuse = [&](Field f, const QString& message) { row.refuse(report, f, message); };

        const std::optional<RowStudents::Student> student = students.find(row, report);
        if (!student)
            return;

        // The exam.
        std::optional<qint64> exam = chosenExam;
        if (!exam) {
            const QString name = TextOf(row.cell(Field::Exam));
            if (name.isEmpty()) {
                refuse(Field::Exam, QStringLiteral("没有考试名称。"));
                return;
            }
            QString why;
            exam = ExamOf(exams, name, options.createMissing, &why);
            if (!exam) {
                refuse(Field::Exam, why);
                return;
            }
        }
        // A key below 0 is an exam that does not exist yet and so has no stored marks; the writer
        // is asked only about keys above 0, here and below.
        if (*exam > 0)
            writer.preloadExam(*exam);

        if (!mapping.isLong()) {
            const auto place = qMakePair(student->id, *exam);
            if (const auto other = studentRows.constFind(place); other != studentRows.cend()) {
                refuse(byNumber ? Field::StudentNo : Field::Name,
                       QStringLiteral("学号 %1 的成绩在第 %2 行已经有了，一名学生只能有一行。")
                           .arg(student->number)
                           .arg(*other));
                return;
            }
            // Noted before the marks are looked at, so a student's second row for the exam is
            // refused even when the first, say row 5, held no marks.
            studentRows.insert(place, row.number());
        }

        // The marks of the row: one per subject column, or the one of its 科目 and 成绩 cells.
        const auto take = [&](int column, const QString& heading, qint64 subject, const SheetCell& cell) {
            // Each return from here on leaves only this cell: the row's other subjects are still
            // checked, so one run reports all their problems. The kind is settled first, because
            // only a number has a range to be tested against.
            const MarkValue mark = MarkOf(cell);
            const auto refuseCell
                = [&](const QString& message) { report.refuse(row.number(), column + 1, heading, message); };
            // A blank cell is counted and otherwise left alone; it does not clear a mark that is
            // stored.
            if (mark.kind == MarkValue::Kind::None) {
                ++report.marksBlank;
                return;
            }
            if (mark.kind == MarkValue::Kind::Uncomputed) {
                refuseCell(QStringLiteral("这一格是公式，文件里没有保存它算出的成绩（用程序写出的文件常常如此）。"
                                          "请先用电子表格程序打开这个文件并保存一次，再导入；这一格本该空着的，"
                                          "请删掉公式。"));
                return;
            }
            if (mark.kind == MarkValue::Kind::Bad) {
                refuseCell(QStringLiteral("“%1”不是成绩。").arg(mark.text));
                return;
            }
            const bool isState = mark.kind == MarkValue::Kind::State;
            const MarkRange range = ranges.of(subject, *exam);
            // 缺考 and 免考 carry no number, so the range does not apply to them.
            if (!isState && !range.contains(mark.value)) {
                refuseCell(QStringLiteral("成绩 %1 超出了范围：%2。").arg(mark.text, range.describe()));
                return;
            }
            const MarkKey key { student->id, subject, *exam };
            if (const auto other = seen.constFind(key); other != seen.cend()) {
                refuseCell(QStringLiteral("这个成绩在第 %1 行已经有了。").arg(*other));
                return;
            }
            // Such a mark is the sum of the question marks; writing it directly would let the two
            // disagree.
            if (*exam > 0 && writer.byQuestions(student->id, subject, *exam)) {
                refuseCell(QStringLiteral("这名学生这门科目有小题成绩，科目成绩是小题成绩之和，不能直接导入；"
                                          "请导入小题成绩。"));
                return;
            }
            // Noted only once the cell has passed the checks above: in a long sheet, a blank mark
            // in row 4 does not make 88 for the same student, exam and subject in row 7 a repeat.
            seen.insert(key, row.number());
            const MarkOrState value = isState ? MarkOrState::of(mark.state) : MarkOrState::of(mark.value);
            MarkOrState stored;
            // For an exam still to be created `stored` stays empty, so its marks all count as
            // added.
            if (*exam > 0)
                stored = writer.storedValue(student->id, subject, *exam);
            // Counted before the comparison with what is stored, so these two counts overlap the
            // others: a 缺考 already in the database raises both marksAbsent and marksUnchanged.
            if (isState)
                ++(mark.state == MarkState::Absent ? report.marksAbsent : report.marksExempt);
            // An equal value is not planned, so importing the same sheet again has no marks to
            // write.
            if (stored == value) {
                ++report.marksUnchanged;
                return;
            }
            if (!stored.empty()) {
                // False means the mark was kept or the cell refused; either way nothing is planned
                // for it.
                if (!TakeExisting(report, options.onExisting,
                                  QStringLiteral("库中已经有成绩 %1（表中是 %2）").arg(shownValue(stored), mark.text),
                                  refuseCell))
                    return;
            } else {
                ++report.marksAdded;
            }
            planned << Planned { key, mark.value, isState ? std::optional<MarkState>(mark.state) : std::nullopt };
        };
        if (mapping.isLong()) {
            const QString name = TextOf(row.cell(Field::Subject));
            // Unlike an exam, an unknown subject is never planned for creation; the row is
            // refused.
            const std::optional<qint64> subject = subjects.find(name);
            if (!subject) {
                refuse(Field::Subject,
                       name.isEmpty() ? QStringLiteral("没有科目。")
                                      : QStringLiteral("没有名为“%1”的科目（导入不会新建科目）。").arg(name));
                return;
            }
            const int column = mapping.columnOf(Field::Mark);
            take(column, row.heading(Field::Mark), *subject, row.cellAt(column));
        } else {
            // One row can plan several marks: with 92, a blank and 缺考 under three subjects, one
            // cell counts as blank and up to two marks are planned.
            for (const SubjectColumn& c : std::as_const(subjectColumns))
                take(c.column, c.heading, c.subject, row.cellAt(c.column));
        }
    });
    // Filled in before the return below, so a dry run also names the exams it would create.
    report.namesCreated << exams.plannedNames();
    // One refused cell anywhere holds back the whole sheet, not just its own row.
    if (!report.ok() || options.dryRun)
        return;

    // Decided only now, because `planned` shows what would really be written: a 缺考 that is already
    // stored or gives way to a kept mark is not in it and does not call for the other kind of
    // transaction. Nothing has been written so far, so the import can be run again from the start.
    if (!mayCreateNames) {
        bool states = false;
        for (const Planned& p : std::as_const(planned))
            states = states || p.state.has_value();
        if (states || !exams.plannedNames().isEmpty())
            throw NeedsRules {};
    }
    // Has to come before the entries are built, which need the real keys of the new exams.
    const QHash<qint64, qint64> examKeys = exams.create(db);
    writer.preloadStudentNumbers();
    QList<MarkWriter::Entry> entries;
    entries.reserve(planned.size());
    for (Planned p : std::as_const(planned)) {
        // Swaps the provisional key for the created one: a mark planned under exam -1, created as
        // 57, is written under 57. Keys of existing exams stay as they are.
        if (p.key.exam < 0)
            p.key.exam = examKeys.value(p.key.exam);
        entries << MarkWriter::Entry { p.key, p.value, p.state };
    }
    // In parts, so that the progress moves and a stop is heard while thousands are written.
    constexpr qsizetype kPart = 2048;
    // 5000 entries go in parts starting at 0, 2048 and 4096, the last holding 904. Each start is a
    // multiple of 256, so WriteStep listens for a stop before every part. A stop after the first
    // part relies on the caller's transaction to undo what was written.
    for (qsizetype i = 0; i < entries.size(); i += kPart) {
        WriteStep(progress, i, entries.size());
        writer.setMany(entries.mid(i, kPart));
    }
}

} // namespace Import
