// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/PaperMarks.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace Papers {

// The figures of one group of students on one question, or on the paper as a whole (its totals
// against its full mark). Nothing where a figure is undefined: no student, or for 相关系数 marks
// or totals that do not vary.
struct Figures
{
    int sat = 0; // 人数
    std::optional<double> mean; // 平均分
    std::optional<double> rate; // 得分率 = 平均分 ÷ 满分 = 难度 P
    std::optional<double> fullRate; // 满分率
    std::optional<double> zeroRate; // 零分率
    std::optional<double> deviation; // 标准差 (population)
    std::optional<double> discrimination; // 区分度 D, extreme groups of 27 %
    std::optional<double> correlation; // 相关系数: Pearson's r with the paper totals
};

// The share of the students who chose each option of an objective question (A = index 0), and
// of those with no letters stored (a mark given without the answer, or none).
struct OptionShares
{
    int item = 0;
    QList<double> shares;
    double unanswered = 0;
};

// One class's (or the grade's) 得分率 on each question and on the paper.
struct ClassRates
{
    QString klass; // ExamWholeGrade() for the grade
    int sat = 0;
    QList<std::optional<double>> rates; // per question
    std::optional<double> total;
};

// A knowledge point's 得分率: Σ marks of its questions ÷ Σ their 满分, over the students, for each
// column of PaperAnalysis::pointColumns.
struct PointRates
{
    QString point;
    QStringList numbers; // 题号 of its questions
    double full = 0;
    QList<std::optional<double>> rates;
};

// A question on which a student lost marks, with what the student's class and the grade scored.
struct LostItem
{
    int item = 0;
    double mark = 0;
    std::optional<double> classMean;
    std::optional<double> gradeMean;
};

// The analysis of a paper for a scope: a class of the grade, or the whole grade. The definitions
// (Definitions()) are the contract; the tests recompute every figure from them. An analysis
// refers to the marks it was computed from, which must outlive it.
class PaperAnalysis
{
public:
    // `klass` empty: the whole grade.
    static PaperAnalysis Compute(const PaperMarks& marks, const QString& klass = {});

    const PaperMarks& marks() const { return *m_marks; }
    const QString& klass() const { return m_klass; }
    const QString& scopeName() const; // the class, or 全年级
    // The students of the scope, indices into marks().students.
    const QList<int>& scope() const { return m_scope; }

    const QList<Figures>& items() const { return m_items; }
    const Figures& total() const { return m_total; }
    // Cronbach's α of the scope; nothing with fewer than two questions or totals that do not vary.
    std::optional<double> alpha() const { return m_alpha; }
    // The count of totals in ten bands of a tenth of the paper's full mark, lowest first; each
    // band holds its lower end and not its upper, the full mark is in the highest.
    const QList<int>& distribution() const { return m_distribution; }
    const QList<OptionShares>& options() const { return m_options; }
    // Every class of the grade, then the grade (regardless of the scope).
    const QList<ClassRates>& classes() const { return m_classes; }
    // The columns of points(): the scope's class and the grade, or every class and the grade.
    const QStringList& pointColumns() const { return m_pointColumns; }
    const QList<PointRates>& points() const { return m_points; }

    // The questions on which the student (an index into marks().students) lost marks.
    QList<LostItem> lostItems(int student) const;

    // The size of each extreme group for N students: round-half-up(0.27 × N), at least 1.
    static int GroupSize(int students);
    // The reading of a 难度 and of a 区分度: 难 / 中 / 易, 优 / 良 / 尚可 / 差.
    static QString DifficultyBand(double p);
    static QString DiscriminationBand(double d);
    // What every figure means, as the window, the workbook and the documents state it.
    static QStringList Definitions();
    static QString WholeGrade(); // 全年级

private:
    Figures figuresOf(const QList<int>& students, int item) const;
    std::optional<double> meanOf(const QList<int>& students, int item) const;

    const PaperMarks* m_marks = nullptr;
    QString m_klass;
    QList<int> m_scope;
    QList<Figures> m_items;
    Figures m_total;
    std::optional<double> m_alpha;
    QList<int> m_distribution;
    QList<OptionShares> m_options;
    QList<ClassRates> m_classes;
    QStringList m_pointColumns;
    QList<PointRates> m_points;
    QList<QList<int>> m_classStudents;
    QList<QList<std::optional<double>>> m_classMeans; // per class, per question
    QList<std::optional<double>> m_gradeMeans; // per question
};

} // namespace Papers
