// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/PaperStore.h"

#include "core/base/Format.h"
#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/marks/FullMarks.h"

#include <cmath>

namespace PaperStore {

namespace {

// Reads papers, and stores them without disturbing marks already entered. Check and Save both rest
// on planOf, which only reads: it decides whether the paper is refused, whether its questions are
// unchanged, and which lines the exam needs. Save acts on that plan, so a refusal comes before the
// first write; its several statements belong together in the caller's transaction. scaled moves
// the lines in proportion to a new full mark, to the nearest hundredth: a pass line of 60 out of
// 100 becomes 90 out of 150.
MarkLines scaled(const MarkLines& lines, double full)
{
    const double f = full / lines.full;
    const auto round = [](double v) { return std::round(v * 100) / 100; };
    return { full, round(lines.pass * f), round(lines.excellent * f), round(lines.low * f) };
}

// One statement serves a first entry and a change: where the exam already has a row for the
// subject, all four values are replaced.
void writeExamLines(Database& db, qint64 examId, qint64 subjectId, const MarkLines& l)
{
    db.execute(QStringLiteral("INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线) "
                              "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (ExamID, SubjectID) DO UPDATE SET "
                              "满分 = excluded.满分, 及格线 = excluded.及格线, 优秀线 = excluded.优秀线, "
                              "低分线 = excluded.低分线"),
               { examId, subjectId, l.full, l.pass, l.excellent, l.low });
}

} // namespace

std::optional<Papers::Paper> Load(Database& db, qint64 examId, qint64 subjectId)
{
    const QVariant id = db.queryValue(QStringLiteral("SELECT ID FROM tblPaper WHERE ExamID = ? AND SubjectID = ?"),
                                      { examId, subjectId });
    if (id.isNull())
        return std::nullopt;
    Papers::Paper paper;
    paper.id = id.toLongLong();
    paper.examId = examId;
    paper.subjectId = subjectId;
    // The order by 序号 matters, since callers pair questions with marks and with stored items by
    // position.
    const auto rows = db.query(QStringLiteral("SELECT ID, 题号, 满分, 题型, 答案, 部分分, 选项数, 知识点 "
                                              "FROM tblPaperItem WHERE PaperID = ? ORDER BY 序号"),
                               { paper.id });
    for (int r = 0; r < rows->rowCount(); ++r) {
        Papers::PaperItem item;
        item.id = rows->intAt(r, 0);
        item.number = rows->textAt(r, 1);
        item.full = rows->numberAt(r, 2);
        // A kind that cannot be read counts as subjective instead of failing the load.
        item.kind = Papers::KindFromText(rows->textAt(r, 3)).value_or(Papers::ItemKind::Subjective);
        item.key = rows->isNull(r, 4) ? QString() : rows->textAt(r, 4);
        if (!rows->isNull(r, 5))
            item.partial = rows->numberAt(r, 5);
        item.options = rows->isNull(r, 6) ? 0 : int(rows->intAt(r, 6));
        item.point = rows->isNull(r, 7) ? QString() : rows->textAt(r, 7);
        paper.items << item;
    }
    return paper;
}

std::optional<double> FullMarkOf(Database& db, qint64 examId, qint64 subjectId)
{
    const std::optional<Papers::Paper> paper = Load(db, examId, subjectId);
    return paper ? std::optional<double>(paper->full()) : std::nullopt;
}

qint64 StudentsWithMarks(Database& db, qint64 paperId)
{
    // A student has one row per question, so distinct students are counted: 30 students with 20
    // marks each give 30, not 600.
    return db
        .queryValue(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT StudentID FROM tblItemMark WHERE PaperID = ?) "
                           "AS t"),
            { paperId })
        .toLongLong();
}

namespace {

// What a save of `paper` finds before it writes.
struct Plan
{
    QString problem; // why it may not be stored
    std::optional<Papers::Paper> stored;
    bool sameQuestions = false;
    std::optional<MarkLines> examLines; // the exam's own full mark and lines to write
};

// The order of the tests matters. Unchanged questions return before the count of students with
// marks, which is what lets knowledge points change once marks are in; a paper that differs goes
// on and is refused if there are any. When problem is empty and sameQuestions is false, the caller
// may replace what is stored.
Plan planOf(Database& db, const Papers::Paper& paper)
{
    Plan plan;
    if (plan.problem = paper.problem(); !plan.problem.isEmpty())
        return plan;
    plan.stored = Load(db, paper.examId, paper.subjectId);
    if (plan.stored && plan.stored->sameQuestions(paper)) {
        plan.sameQuestions = true;
        return plan;
    }
    if (plan.stored) {
        if (const qint64 students = StudentsWithMarks(db, plan.stored->id); students > 0) {
            plan.problem
                = QStringLiteral("库中的试卷已有 %1 名学生的小题成绩，题目、满分和答案不能再改（知识点可以改）。")
                      .arg(students);
            return plan;
        }
    }
    // The full mark the exam's subject goes by, and the marks stored under it.
    const double full = paper.full();
    const std::optional<MarkLines> own = FullMarks::OfExamSubject(db, paper.examId, paper.subjectId);
    // An exam's full mark equal to the stored paper's is taken as that paper's and may follow the
    // new one. With a stored paper of 100 and an exam at 100, a new paper of 120 passes; with the
    // exam at 110 it is refused.
    const bool ownWasPapers = own && plan.stored && SameScore(own->full, plan.stored->full());
    if (own && !SameScore(own->full, full) && !ownWasPapers) {
        plan.problem = QStringLiteral("本次考试这门科目的满分是 %1，试卷各题满分之和是 %2，两者应相同。请改正试卷，"
                                      "或先在“满分设置”中把本次考试的满分改为 %2。")
                           .arg(NumberText(own->full), NumberText(full));
        return plan;
    }
    const QVariant highest
        = db.queryValue(QStringLiteral("SELECT MAX(Mark) FROM tblExam WHERE ExamID = ? AND SubjectID = ?"),
                        { paper.examId, paper.subjectId });
    // MAX is null when no mark is stored, and then nothing stands against the paper. The small
    // margin keeps a mark equal to the full mark from being refused over a floating-point
    // difference.
    if (!highest.isNull() && highest.toDouble() > full + 1e-9) {
        plan.problem = QStringLiteral("本次考试这门科目已有成绩高达 %1 分，高于试卷的满分 %2。")
                           .arg(NumberText(highest.toDouble()), NumberText(full));
        return plan;
    }
    // An exam without lines of its own gets the subject's, scaled to the paper; one whose full
    // mark follows the paper has its own lines scaled. If the full marks already agree, nothing is
    // planned and the exam's lines stay as they are.
    if (!own)
        plan.examLines = scaled(FullMarks::OfSubject(db, paper.subjectId), full);
    else if (!SameScore(own->full, full))
        plan.examLines = scaled(*own, full);
    return plan;
}

} // namespace

QString Check(Database& db, const Papers::Paper& paper)
{
    return planOf(db, paper).problem;
}

// On success `paper` itself receives the keys of the paper and its questions; on a refusal it is
// left as it was.
QString Save(Database& db, Papers::Paper& paper)
{
    const Plan plan = planOf(db, paper);
    if (!plan.problem.isEmpty())
        return plan.problem;
    // The stored rows stay in place, so marks that refer to their keys keep their questions. Keys
    // are copied by position, which needs sameQuestions to mean the same number of questions in
    // the same order.
    if (plan.sameQuestions) {
        paper.id = plan.stored->id;
        for (int i = 0; i < paper.items.size(); ++i) {
            paper.items[i].id = plan.stored->items[i].id;
            if (paper.items[i].point != plan.stored->items[i].point)
                db.execute(QStringLiteral("UPDATE tblPaperItem SET 知识点 = ? WHERE ID = ?"),
                           { paper.items[i].point.isEmpty() ? QVariant() : QVariant(paper.items[i].point),
                             paper.items[i].id });
        }
        return {};
    }
    if (plan.examLines)
        writeExamLines(db, paper.examId, paper.subjectId, *plan.examLines);
    if (plan.stored) {
        paper.id = plan.stored->id;
        // Reached only when planOf found no student with marks for the stored paper, so no mark
        // loses its question. The row in tblPaper stays, and with it the paper's key.
        db.execute(QStringLiteral("DELETE FROM tblPaperItem WHERE PaperID = ?"), { paper.id });
    } else {
        db.execute(QStringLiteral("INSERT INTO tblPaper (ExamID, SubjectID) VALUES (?, ?)"),
                   { paper.examId, paper.subjectId });
        paper.id = db.queryValue(QStringLiteral("SELECT ID FROM tblPaper WHERE ExamID = ? AND SubjectID = ?"),
                                 { paper.examId, paper.subjectId })
                       .toLongLong();
    }
    for (int i = 0; i < paper.items.size(); ++i) {
        Papers::PaperItem& item = paper.items[i];
        const auto orNull = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
        db.execute(QStringLiteral("INSERT INTO tblPaperItem (PaperID, 序号, 题号, 满分, 题型, 答案, 部分分, 选项数, "
                                  "知识点) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   { paper.id, i + 1, item.number.trimmed(), item.full, Papers::KindText(item.kind), orNull(item.key),
                     item.partial ? QVariant(*item.partial) : QVariant(),
                     item.options > 0 ? QVariant(item.options) : QVariant(), orNull(item.point) });
        // The position written just above finds the new row again, so 序号 has to be unique within
        // the paper; the delete before the loop clears the old positions.
        item.id = db.queryValue(QStringLiteral("SELECT ID FROM tblPaperItem WHERE PaperID = ? AND 序号 = ?"),
                                { paper.id, i + 1 })
                      .toLongLong();
    }
    return {};
}

} // namespace PaperStore
