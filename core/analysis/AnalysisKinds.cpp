#include "core/analysis/AnalysisKinds.h"

#include "core/marks/MarkList.h"

#include <functional>

namespace {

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
    static const QList<AnalysisKind> kinds {
        { QStringLiteral("frmViewExam"), QStringLiteral("student-subject"), QStringLiteral("成绩查询"),
          QStringLiteral("为空者没有约束条件"), true, S::Chosen, std::nullopt, QStringLiteral("qryExam"), studentRank,
          gradeRank, MarkList::ReadAll },
        { QStringLiteral("frmViewBjZf"), QStringLiteral("student-total"), QStringLiteral("总成绩查看分析"),
          QStringLiteral("总分排名分析"), true, S::Absent, T::StudentTotals, QStringLiteral("qryStudent汇总"),
          studentRank, gradeRank },
        { QStringLiteral("frmViewBjPM"), QStringLiteral("class-subject"), QStringLiteral("班级总成绩查看分析"),
          QStringLiteral("总分排名分析"), false, S::Chosen, T::ClassSubjects, QStringLiteral("select * from qryBjHz"),
          classRank, classRank },
        { QStringLiteral("frmViewBjhz"), QStringLiteral("class-total"), QStringLiteral("总成绩年组查看分析"),
          QStringLiteral("总分排名分析"), false, S::Ignored, T::ClassTotals,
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
