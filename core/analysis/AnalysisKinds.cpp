// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/AnalysisKinds.h"

#include "core/marks/MarkList.h"

#include <functional>

namespace {

// Keeps the analyses as one fixed table and finds an entry by its form name or its tool name. Both
// lookups go through findKind, which returns the first match or nullptr. The pointer leads into
// the static list in AnalysisKinds, so callers may keep it while the program runs and must not
// delete it.
const AnalysisKind* findKind(const std::function<bool(const AnalysisKind&)>& match)
{
    for (const AnalysisKind& k : AnalysisKinds()) {
        if (match(k))
            return &k;
    }
    return nullptr;
}

} // namespace

const QList<AnalysisKind>& AnalysisKinds()
{
    using S = AnalysisKind::Subject;
    using T = WorkTables::Table;
    const QString studentRank = QStringLiteral("班级排名:");
    const QString gradeRank = QStringLiteral("年级排名:");
    const QString classRank = QStringLiteral("排名:");
    // Built once, on the first call. The values are positional and must follow the member order of
    // AnalysisKind. Only the first entry names a faster read; the others leave readOpeningRows
    // empty, so their statement is used.
    static const QList<AnalysisKind> kinds {
        { QStringLiteral("frmViewExam"), QStringLiteral("student-subject"), QStringLiteral("学生成绩查询分析"),
          QStringLiteral("为空者没有约束条件"), QStringLiteral("成绩"), true, S::Chosen, std::nullopt,
          QStringLiteral("qryExam"), studentRank, gradeRank, MarkList::ReadAll },
        { QStringLiteral("frmViewBjZf"), QStringLiteral("student-total"), QStringLiteral("学生总成绩查询分析"),
          QStringLiteral("总分排名分析"), QStringLiteral("总分"), true, S::Absent, T::StudentTotals,
          QStringLiteral("qryStudent汇总"), studentRank, gradeRank },
        { QStringLiteral("frmViewBjPM"), QStringLiteral("class-subject"), QStringLiteral("班级单科成绩查询分析"),
          QStringLiteral("总分排名分析"), QStringLiteral("总分"), false, S::Chosen, T::ClassSubjects,
          QStringLiteral("select * from qryBjHz"), classRank, classRank },
        { QStringLiteral("frmViewBjhz"), QStringLiteral("class-total"), QStringLiteral("班级总成绩查询分析"),
          QStringLiteral("总分排名分析"), QStringLiteral("总分"), false, S::Ignored, T::ClassTotals,
          QStringLiteral("select * from qryBj总成绩"), classRank, classRank },
    };
    return kinds;
}

const AnalysisKind* AnalysisKindOfForm(const QString& formName)
{
    return findKind([&](const AnalysisKind& k) { return k.formName == formName; });
}

const AnalysisKind* AnalysisKindOfTool(const QString& toolName)
{
    return findKind([&](const AnalysisKind& k) { return k.toolName == toolName; });
}
