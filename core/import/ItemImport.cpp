// SPDX-License-Identifier: GPL-3.0-or-later
// Marks per question from a sheet: a row per student (学号, 考号 or 名字), a column per question of
// the exam's paper of the subject, perhaps a total checked against their sum. Objective answers
// may be letters, scored from the key. The paper is the one given, the one the sheet's own rows
// describe, or the stored one; it is stored with the marks. Each student's subject mark becomes
// the sum of the student's question marks, in the same transaction.
#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"
#include "core/import/PaperSheet.h"
#include "core/import/RowStudents.h"
#include "core/marks/MarkWriter.h"
#include "core/papers/AnswerKey.h"
#include "core/papers/PaperStore.h"
#include "core/sheets/CellText.h"

#include <QHash>

#include <algorithm>

namespace Import {

namespace {

// A question's column and its place on the paper.
struct QuestionColumn
{
    MappedColumn column;
    int item = 0;
};

// The paper the import goes by, and which it is for the report; a failure when there is none or
// the sheet's questions are not the paper's.
struct ChosenPaper
{
    Papers::Paper paper;
    QString source;
    QList<QuestionColumn> columns;
    QString failure;
};

ChosenPaper choosePaper(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                        qint64 examId, qint64 subjectId, Report& report)
{
    ChosenPaper c;
    std::optional<Papers::Paper> stored = examId > 0 ? PaperStore::Load(db, examId, subjectId) : std::nullopt;
    if (options.paper) {
        c.paper = *options.paper;
        c.source = QStringLiteral("导入时给出的试卷");
    } else if (std::optional<Papers::Paper> described = PaperFromSheet(sheet, mapping, report)) {
        c.paper = *described;
        c.source = QStringLiteral("表中“满分”等行给出的试卷");
    } else if (stored) {
        c.paper = *stored;
        c.source = QStringLiteral("库中的试卷");
    } else {
        c.failure
            = QStringLiteral("库中没有这次考试这门科目的试卷，表中也没有“满分”行。请给出试卷（题号、满分、题型、答案、"
                             "知识点），或在标题下加一行“满分”写明每道题的满分。");
        return c;
    }
    if (!report.ok())
        return c;
    c.paper.examId = examId;
    c.paper.subjectId = subjectId;
    if (stored && c.paper.sameQuestions(*stored) && c.source != QStringLiteral("库中的试卷"))
        c.source += QStringLiteral("（与库中的相同）");
    // Every column a question of the paper, every question a column.
    QList<bool> covered(c.paper.items.size(), false);
    for (const MappedColumn& m : mapping.questionColumns()) {
        const int item = c.paper.indexOf(m.question);
        if (item < 0) {
            c.failure = QStringLiteral("第 %1 列“%2”不是试卷上的题（试卷的题号：%3）。")
                            .arg(Report::ColumnLetters(m.index + 1), m.heading, [&] {
                                QStringList numbers;
                                for (const Papers::PaperItem& i : std::as_const(c.paper.items))
                                    numbers << i.number;
                                return numbers.join(QStringLiteral("、"));
                            }());
            return c;
        }
        covered[item] = true;
        c.columns << QuestionColumn { m, item };
    }
    for (int j = 0; j < covered.size(); ++j) {
        if (!covered[j]) {
            c.failure = QStringLiteral("表中没有试卷第 %1 题（题号 %2）的列。").arg(j + 1).arg(c.paper.items[j].number);
            return c;
        }
    }
    if (const QString problem = c.paper.problem(); !problem.isEmpty())
        c.failure = problem;
    return c;
}

// A student's marks of the paper as the sheet gives them, by the paper's order.
struct Planned
{
    qint64 student = 0;
    QList<MarkWriter::ItemEntry> items;
    double sum = 0;
};

// A row of a student who did not sit the paper (缺考) or was excused from it (免考).
struct PlannedState
{
    qint64 student = 0;
    MarkState state = MarkState::Absent;
};

// A cell that says 缺考 or 免考.
struct SaidState
{
    int column = 0; // from 0
    QString heading;
    MarkValue value;
};

bool sameAsStored(const Planned& p, const QHash<qint64, MarkWriter::StoredItem>& stored, const Papers::Paper& paper)
{
    if (stored.size() != p.items.size())
        return false;
    for (int j = 0; j < p.items.size(); ++j) {
        const auto it = stored.constFind(paper.items[j].id);
        if (it == stored.cend() || ScoreKey(it->mark) != ScoreKey(p.items[j].mark) || it->answer != p.items[j].answer)
            return false;
    }
    return true;
}

} // namespace

void ImportItems(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress)
{
    NameIndex exams(db, NameListService::List::ExamInfo);
    NameIndex subjects(db, NameListService::List::Subject);
    NameIndex grades(db, NameListService::List::Year);
    NameIndex classes(db, NameListService::List::Class);
    const std::optional<qint64> exam = ExamOf(exams, options.exam, options.createMissing, &report.failure);
    if (!exam)
        return;
    const std::optional<qint64> subject = subjects.find(options.subject);
    if (!subject) {
        report.failure = QStringLiteral("没有名为“%1”的科目（导入不会新建科目）。").arg(options.subject);
        return;
    }
    const RowStudents students(db, mapping, options, grades, classes);
    if (!students.failure().isEmpty()) {
        report.failure = students.failure();
        return;
    }
    ChosenPaper chosen = choosePaper(db, sheet, mapping, options, *exam, *subject, report);
    if (!chosen.failure.isEmpty()) {
        report.failure = chosen.failure;
        return;
    }
    if (!report.ok())
        return;
    Papers::Paper& paper = chosen.paper;
    if (const QString problem = PaperStore::Check(db, paper); !problem.isEmpty()) {
        report.failure = problem;
        return;
    }
    report.paper = QStringLiteral("%1（%2 道题，满分 %3）")
                       .arg(chosen.source)
                       .arg(paper.items.size())
                       .arg(CellText::FromNumber(paper.full()));

    MarkWriter writer(db, context);
    if (*exam > 0)
        writer.preloadExam(*exam);
    // The marks stored for the paper: only a paper that stays as it is keeps them.
    const std::optional<Papers::Paper> stored = *exam > 0 ? PaperStore::Load(db, *exam, *subject) : std::nullopt;
    const bool keepsStored = stored && stored->sameQuestions(paper);
    if (keepsStored) {
        for (int j = 0; j < paper.items.size(); ++j)
            paper.items[j].id = stored->items[j].id;
    }
    const MarkWriter::PaperItems noItems;
    const MarkWriter::PaperItems& storedItems
        = keepsStored ? writer.storedItems({ stored->id, *exam, *subject }) : noItems;
    const int totalColumn = mapping.columnOf(Field::Total);
    QHash<qint64, int> studentRows; // each student's row
    QList<Planned> planned;
    QList<PlannedState> states;

    ForEachRow(sheet, mapping, progress, [&](const MappedRow& row) {
        if (PaperRowOf(sheet, mapping, row.number() - 1))
            return; // 满分, 题型, 答案…: the paper, not a student
        const std::optional<RowStudents::Student> student = students.find(row, report);
        if (!student)
            return;
        if (const auto other = studentRows.constFind(student->id); other != studentRows.cend()) {
            row.refuse(report, students.byNumber() ? Field::StudentNo : Field::Name,
                       QStringLiteral("学号 %1 的小题成绩在第 %2 行已经有了，一名学生只能有一行。")
                           .arg(student->number)
                           .arg(*other));
            return;
        }
        studentRows.insert(student->id, row.number());

        Planned p;
        p.student = student->id;
        p.items = QList<MarkWriter::ItemEntry>(paper.items.size());
        QList<const QuestionColumn*> empty;
        QList<SaidState> said; // cells that say 缺考 or 免考
        int filled = 0;
        bool refused = false;
        for (const QuestionColumn& q : std::as_const(chosen.columns)) {
            const Papers::PaperItem& item = paper.items[q.item];
            const SheetCell& cell = row.cellAt(q.column.index);
            const auto refuseCell = [&](const QString& message) {
                report.refuse(row.number(), q.column.index + 1, q.column.heading, message);
                refused = true;
            };
            MarkWriter::ItemEntry& e = p.items[q.item];
            e.number = item.number;
            const MarkValue mark = MarkOf(cell);
            if (TextOf(cell).isEmpty() || mark.kind == MarkValue::Kind::None) {
                empty << &q;
                continue;
            }
            if (mark.kind == MarkValue::Kind::State) {
                said << SaidState { q.column.index, q.column.heading, mark };
                continue;
            }
            ++filled;
            if (mark.kind == MarkValue::Kind::Number) {
                if (mark.value < 0 || ScoreKey(mark.value) > ScoreKey(item.full))
                    refuseCell(QStringLiteral("小题成绩 %1 超出了范围：应在 0 到 %2 之间。")
                                   .arg(mark.text, CellText::FromNumber(item.full)));
                e.mark = mark.value;
                continue;
            }
            const std::optional<QString> letters = item.objective() ? AnswerKey::Letters(mark.text) : std::nullopt;
            if (!letters) {
                refuseCell(item.objective() ? QStringLiteral("“%1”不是成绩，也不是选项的字母。").arg(mark.text)
                                            : QStringLiteral("“%1”不是成绩。").arg(mark.text));
                continue;
            }
            if (item.key.isEmpty()) {
                refuseCell(QStringLiteral("试卷上这道题没有答案，不能按选项评分；请在试卷中写明答案，或填得分。"));
                continue;
            }
            if (const QString bad = AnswerKey::Problem(item, *letters); !bad.isEmpty()) {
                refuseCell(bad);
                continue;
            }
            e.answer = *letters;
            e.mark = AnswerKey::Score(item, *letters);
        }
        const SheetCell& totalCell = row.cellAt(totalColumn);
        const MarkValue total = totalColumn >= 0 ? MarkOf(totalCell) : MarkValue {};
        if (total.kind == MarkValue::Kind::State)
            said << SaidState { totalColumn, row.heading(Field::Total), total };
        // A row that says 缺考 or 免考 (in its total or in question cells) and gives no question a
        // mark records that state for the subject, as the import of marks does.
        if (!said.isEmpty()) {
            const auto refuseSaid = [&](const QString& message) {
                for (const SaidState& c : std::as_const(said))
                    report.refuse(row.number(), c.column + 1, c.heading, message);
            };
            const MarkState state = said.front().value.state;
            const QString text = MarkStateText(state);
            if (std::any_of(said.cbegin(), said.cend(), [&](const SaidState& c) { return c.value.state != state; })) {
                refuseSaid(QStringLiteral("这一行既写了缺考又写了免考。"));
                return;
            }
            if (filled > 0 || total.kind == MarkValue::Kind::Number) {
                refuseSaid(QStringLiteral("这名学生有小题成绩或总分，却写着“%1”；缺考或免考的学生一道题的成绩也不填。")
                               .arg(said.front().value.text));
                return;
            }
            const auto items = storedItems.constFind(student->id);
            if (items != storedItems.cend() && !items->isEmpty()) {
                refuseSaid(QStringLiteral("库中已有这名学生的小题成绩，不能记为%1。").arg(text));
                return;
            }
            ++(state == MarkState::Absent ? report.marksAbsent : report.marksExempt);
            MarkOrState stored;
            if (*exam > 0)
                stored = writer.storedValue(student->id, *subject, *exam);
            if (stored == MarkOrState::of(state)) {
                ++report.marksUnchanged;
                return;
            }
            if (!stored.empty()) {
                const QString shown = stored.state ? MarkStateText(stored.state.value_or(MarkState {}))
                                                   : CellText::FromNumber(stored.mark.value_or(0));
                if (!TakeExisting(report, options.onExisting,
                                  QStringLiteral("库中已经有成绩 %1（表中是 %2）").arg(shown, text),
                                  [&](const QString& message) { refuseSaid(message); }))
                    return;
            } else {
                ++report.marksAdded;
            }
            states << PlannedState { student->id, state };
            return;
        }
        // A row without a mark for any question or a state is a student whose marks are not
        // entered: nothing is written for the student.
        if (filled == 0) {
            if (total.kind == MarkValue::Kind::Number)
                report.refuse(row.number(), totalColumn + 1, row.heading(Field::Total),
                              QStringLiteral("有总分，却没有一道题的成绩。"));
            else
                ++report.marksBlank;
            return;
        }
        for (const QuestionColumn* q : std::as_const(empty)) {
            report.refuse(row.number(), q->column.index + 1, q->column.heading,
                          QStringLiteral("这名学生别的题有成绩，这道题却%1；没有得分请填 0。")
                              .arg(TextOf(row.cellAt(q->column.index)).isEmpty()
                                       ? QStringLiteral("是空的")
                                       : QStringLiteral("写着“%1”").arg(TextOf(row.cellAt(q->column.index)))));
            refused = true;
        }
        if (refused)
            return;
        double sum = 0;
        for (const MarkWriter::ItemEntry& e : std::as_const(p.items))
            sum += e.mark;
        p.sum = RoundedScore(sum);
        if (total.kind == MarkValue::Kind::Bad
            || (total.kind == MarkValue::Kind::Number && ScoreKey(total.value) != ScoreKey(p.sum))) {
            report.refuse(
                row.number(), totalColumn + 1, row.heading(Field::Total),
                QStringLiteral("总分 %1 与各题得分之和 %2 不同。").arg(total.text, CellText::FromNumber(p.sum)));
            return;
        }

        // What is stored already: the student's marks per question, or a subject mark typed or
        // imported before.
        const auto items = storedItems.constFind(student->id);
        MarkOrState storedPlace;
        if (*exam > 0)
            storedPlace = writer.storedValue(student->id, *subject, *exam);
        const std::optional<double> storedMark = storedPlace.mark;
        const double storedValue = storedMark.value_or(0);
        bool differs = false;
        QString what;
        if (items != storedItems.cend() && !items->isEmpty()) {
            if (sameAsStored(p, *items, paper)) {
                ++report.marksUnchanged;
                return;
            }
            differs = true;
            what = QStringLiteral("库中已有这名学生的小题成绩（之和 %1），与表中的不同")
                       .arg(CellText::FromNumber(storedValue));
        } else if (storedMark.has_value() && ScoreKey(storedValue) != ScoreKey(p.sum)) {
            differs = true;
            what = QStringLiteral("库中已有成绩 %1，表中各题之和是 %2")
                       .arg(CellText::FromNumber(storedValue), CellText::FromNumber(p.sum));
        } else if (storedPlace.state) {
            differs = true;
            what = QStringLiteral("库中记为%1，表中各题之和是 %2")
                       .arg(MarkStateText(storedPlace.state.value_or(MarkState {})), CellText::FromNumber(p.sum));
        }
        if (differs) {
            const auto refuse = [&](const QString& message) {
                row.refuse(report, students.byNumber() ? Field::StudentNo : Field::Name, message);
            };
            if (!TakeExisting(report, options.onExisting, what, refuse))
                return;
        } else {
            ++report.marksAdded;
        }
        report.questionMarks += int(p.items.size());
        planned << p;
    });
    report.namesCreated << exams.plannedNames();
    if (!report.ok() || options.dryRun)
        return;

    const QHash<qint64, qint64> examKeys = exams.create(db);
    paper.examId = *exam > 0 ? *exam : examKeys.value(*exam);
    if (const QString problem = PaperStore::Save(db, paper); !problem.isEmpty()) {
        // Checked above in this transaction: only a changed schema of rules could differ here.
        throw DbError(DbError::Kind::Other, problem);
    }
    writer.preloadStudentNumbers();
    QList<MarkWriter::StudentItems> entries;
    entries.reserve(planned.size());
    for (Planned& p : planned) {
        for (int j = 0; j < p.items.size(); ++j)
            p.items[j].itemId = paper.items[j].id;
        entries << MarkWriter::StudentItems { p.student, p.items };
    }
    // In parts, so that the progress moves and a stop is heard while thousands are written.
    constexpr qsizetype kPart = 256;
    for (qsizetype i = 0; i < entries.size(); i += kPart) {
        WriteStep(progress, i, entries.size());
        writer.setItemsMany({ paper.id, paper.examId, paper.subjectId }, entries.mid(i, kPart));
    }
    QList<MarkWriter::Entry> stateEntries;
    for (const PlannedState& p : std::as_const(states))
        stateEntries << MarkWriter::Entry { { p.student, paper.subjectId, paper.examId }, 0, p.state };
    writer.setMany(stateEntries);
}

} // namespace Import
