// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ScoreSlips.h"

#include "core/analysis/Analysis.h"
#include "core/analysis/WorkTables.h"
#include "core/base/Format.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <optional>

namespace Reports {

namespace {

// Builds the score slips of an exam from marks and ranks that are already loaded, and words the
// places moved and the questions lost. Load brings the totals up to date, reads marks and ranks
// and hands them to Build, which makes one slip per student with a total. The lines of lost
// questions are added last, because they are appended to slips that must already exist and are
// matched to them by student ID.
QString change(const std::optional<TotalRanks::Rank>& before, int now, int TotalRanks::Rank::*scope)
{
    if (!before)
        return ScoreSlips::NoMark();
    // A parent reads "前进0名" as a fault; the analysis windows keep that form.
    if ((*before).*scope == now)
        return QStringLiteral("名次不变");
    return Analysis::PlacesMoved((*before).*scope, now);
}

} // namespace

QString ScoreSlips::NoMark()
{
    return QStringLiteral("—");
}

ScoreSlips ScoreSlips::Build(const SlipRequest& request, const GradeExamMarks& marks, const TotalRanks& ranks,
                             const TotalRanks* earlier)
{
    ScoreSlips out;
    out.request = request;
    for (const auto& s : marks.subjects)
        out.subjects << s.name;
    // -1 stands for the whole grade, but indexOf also gives -1 for a class it does not find. The
    // next check tells the two apart: an unknown class gets the subjects and no slips, not the
    // slips of the whole grade.
    const int klass = request.klass.isEmpty() ? -1 : int(marks.classes.indexOf(request.klass));
    if (!request.klass.isEmpty() && klass < 0)
        return out;

    // One entry per subject, in the order of marks.subjects, so that levels[j] belongs to mark j
    // below. The marks are not narrowed to the requested class, so a student's level is the same
    // on a class's slips as on the grade's.
    QList<GradeLevels> levels;
    if (request.levels) {
        for (int j = 0; j < marks.subjects.size(); ++j)
            levels << GradeLevels(marks.marksOf(j), request.shares);
    }
    const GradeLevels totalLevels(request.levels ? marks.marksOf(-1) : QList<double> {}, request.shares);

    // Pointers into marks.students, which spare copying the students and stay valid because marks
    // is not changed here.
    QList<const GradeExamMarks::Student*> students;
    for (const auto& s : marks.students) {
        // Students without a total are dropped here, which is what lets the loop below dereference
        // the total unchecked.
        if ((klass < 0 || s.klass == klass) && GradeExamMarks::total(s))
            students << &s;
    }
    // Handed out class by class in the order of 学号.
    std::stable_sort(students.begin(), students.end(), [](const auto* a, const auto* b) {
        return a->klass != b->klass ? a->klass < b->klass : a->number < b->number;
    });

    for (const GradeExamMarks::Student* s : students) {
        ScoreSlip slip;
        slip.studentId = s->id;
        slip.name = s->name;
        slip.number = s->number;
        slip.klass = marks.classes.value(s->klass);
        const double total = *GradeExamMarks::total(*s);
        slip.total = NumberText(total);
        for (int j = 0; j < s->marks.size(); ++j) {
            const std::optional<double>& m = s->marks[j];
            const std::optional<MarkState>& state = s->states.value(j);
            // The text for a missing mark, used for the mark and its level alike, so that both
            // columns show the same reason.
            const QString none = state ? MarkStateText(*state) : NoMark();
            slip.marks << (m ? NumberText(*m) : none);
            if (request.levels)
                slip.levels << (m ? levels[j].levelOf(*m) : none);
        }
        // Levels win over ranks: the rank fields then stay empty even when the ranks passed in
        // know the student.
        if (request.levels) {
            slip.totalLevel = totalLevels.levelOf(total);
        } else if (const auto rank = ranks.of(s->id)) {
            slip.classRank = QString::number(rank->inClass);
            slip.gradeRank = QString::number(rank->inGrade);
            if (earlier) {
                // Empty for a student without a total in the earlier exam, which change() turns
                // into NoMark().
                const auto before = earlier->of(s->id);
                slip.classChange = change(before, rank->inClass, &TotalRanks::Rank::inClass);
                slip.gradeChange = change(before, rank->inGrade, &TotalRanks::Rank::inGrade);
            }
        } else {
            slip.classRank = slip.gradeRank = NoMark();
        }
        out.slips << slip;
    }
    return out;
}

ScoreSlips ScoreSlips::Load(Database& db, const SlipRequest& request)
{
    // The ranks come from the working table of totals; marks may have changed since it was built.
    WorkTables::Refresh(db, WorkTables::Table::StudentTotals);
    const GradeExamMarks marks = GradeExamMarks::Load(db, request.grade, request.exam);
    const TotalRanks ranks = TotalRanks::Load(db, request.grade, request.exam);
    ScoreSlips slips;
    // The earlier exam's ranks serve only the places moved, which slips with levels do not show,
    // so they are not loaded for those.
    if (request.compareExam.isEmpty() || request.levels) {
        slips = Build(request, marks, ranks, nullptr);
    } else {
        const TotalRanks earlier = TotalRanks::Load(db, request.grade, request.compareExam);
        slips = Build(request, marks, ranks, &earlier);
    }
    if (request.lostItems)
        slips.addLostItems(db);
    return slips;
}

// Empty when the student lost no marks; addLostItems relies on that to write its own words
// instead.
QString ScoreSlips::LostText(const Papers::PaperAnalysis& analysis, int student)
{
    const Papers::Paper& paper = analysis.marks().paper;
    QStringList parts;
    for (const Papers::LostItem& l : analysis.lostItems(student)) {
        // One decimal: 2.14 becomes 21.4, is rounded to 21 and shown as 2.1. No average gives
        // NoMark().
        const auto mean
            = [](const std::optional<double>& m) { return m ? NumberText(std::round(*m * 10) / 10) : NoMark(); };
        // All five texts go in with one arg() call, so a % sign inside a question's number is not
        // taken for a placeholder.
        parts << QStringLiteral("%1 %2/%3（%4/%5）")
                     .arg(paper.items[l.item].number, NumberText(l.mark), NumberText(paper.items[l.item].full),
                          mean(l.classMean), mean(l.gradeMean));
    }
    return parts.join(QStringLiteral("、"));
}

// Appends to slip.lost without clearing it, so a second call would repeat the lines.
void ScoreSlips::addLostItems(Database& db)
{
    for (const QString& subject : std::as_const(subjects)) {
        const Papers::PaperMarks papers = Papers::PaperMarks::Load(db, request.exam, subject, request.grade);
        if (!papers.hasPaper)
            continue;
        const Papers::PaperAnalysis analysis = Papers::PaperAnalysis::Compute(papers);
        // The analysis knows students by their position in papers.students and the slips by ID;
        // this maps one to the other.
        QHash<qint64, int> index;
        for (int i = 0; i < papers.students.size(); ++i)
            index.insert(papers.students[i].id, i);
        for (ScoreSlip& slip : slips) {
            // A student who is not among the paper's students gets no line for the subject, unlike
            // one who is there and lost nothing.
            const auto it = index.constFind(slip.studentId);
            if (it == index.cend())
                continue;
            const QString lost = LostText(analysis, *it);
            slip.lost << subject + QStringLiteral("：") + (lost.isEmpty() ? QStringLiteral("没有失分") : lost);
        }
    }
}

} // namespace Reports
