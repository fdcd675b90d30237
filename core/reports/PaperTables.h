// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/PaperAnalysis.h"
#include "core/reports/ReportTable.h"

#include <QList>
#include <QString>

// The tables of a paper's analysis, the same for the window 试卷分析, its export and printout, the
// PDF report of a class's paper and veltrane-admin. An undefined figure is the text "—".
namespace Reports {

// 题号, 满分, 人数, 平均分, 得分率, 难度, 区分度, 相关系数, 满分率, 零分率, 标准差: a row per question
// and a row 全卷 (the totals against the paper's 满分), every figure to four decimals: what
// `veltrane-admin report items` prints.
ReportTable ItemTable(const Papers::PaperAnalysis& analysis);
// The window's table of the questions: as ItemTable with 题型, the readings of 难度 and 区分度 and
// the knowledge point; 平均分 and 标准差 to two decimals.
ReportTable QuestionTable(const Papers::PaperAnalysis& analysis);
// The questions as a class's teacher reads them: 题号, 满分, 平均分, 得分率, 年级得分率, 差 (the
// scope's 得分率 minus the grade's), 难度评价, 区分度, 知识点.
ReportTable ScopeAgainstGradeTable(const Papers::PaperAnalysis& analysis);
// The questions on which the scope's 得分率 lies furthest below the grade's, at most `count`,
// as "7（−0.15）"; empty for the grade itself.
QStringList WeakestQuestions(const Papers::PaperAnalysis& analysis, int count);
// 班级, 人数, each question's 得分率 and the paper's (two decimals, to fit a line), a row per class
// and one for the grade.
ReportTable ClassRateTable(const Papers::PaperAnalysis& analysis);
// The same, each class's 得分率 minus the grade's (the grade's row left out).
ReportTable ClassDifferenceTable(const Papers::PaperAnalysis& analysis);
// 项目, 数值, 说明: the paper's figures (人数, 满分, 平均分, 标准差, 难度, 区分度, 信度α, 满分率, 零分率).
ReportTable PaperFiguresTable(const Papers::PaperAnalysis& analysis);
// 分数段, 人数, 比例: the distribution of totals, highest band first.
ReportTable DistributionTable(const Papers::PaperAnalysis& analysis);
// 题号, 答案, a column per option with the share choosing it, 未作答: the objective questions.
ReportTable OptionTable(const Papers::PaperAnalysis& analysis);
// 知识点, 题号, 满分, then 得分率 for each of the analysis's point columns.
ReportTable PointTable(const Papers::PaperAnalysis& analysis);
// 说明: the definitions, a line a row.
ReportTable DefinitionsTable();

// The export: one sheet for each table above (knowledge points where the paper names them), the
// definitions on each.
QList<ReportSheet> PaperSheets(const Papers::PaperAnalysis& analysis);
// "信度α" and the figure to four decimals, or —.
QString AlphaText(const Papers::PaperAnalysis& analysis);
// The title of the analysis: "2024期中 数学 初一 一班 试卷分析".
QString PaperTitle(const Papers::PaperAnalysis& analysis);

} // namespace Reports
