// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AnalyseVerb.h"

#include "core/analysis/Analysis.h"
#include "core/analysis/AnalysisKinds.h"
#include "core/analysis/WorkTables.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

namespace {

// Runs one score analysis on a database and prints its note, on request also a comparison with a
// second exam and the ranked rows. runAnalyse checks everything it can from the command line
// before it opens the database, then turns names into keys, and refreshes the work table only when
// every name was found. Both exams go through the same Request, in which only the exam changes
// between the runs.
const QString kVerb = QStringLiteral("analyse");

// The options that fit a kind of analysis, and the ones it needs; empty when all is well.
QString checkOptions(const AnalysisKind& kind, const VerbArguments& a, bool wholeGrade)
{
    // Every option that depends on the kind lands in one of two lists. A student kind without a
    // subject needs exam and student-no and refuses grade, class and subject. An option in neither
    // list, such as compare, is accepted for every kind.
    QStringList needed { QStringLiteral("exam") };
    QStringList refused;
    (kind.student ? needed : refused) << QStringLiteral("student-no");
    (kind.student ? refused : needed) << QStringLiteral("grade") << QStringLiteral("class");
    (kind.usesSubject() ? needed : refused) << QStringLiteral("subject");
    // Missing options are reported before unfitting ones, and only the first problem found is
    // returned.
    for (const QString& o : needed) {
        if (!a.has(o))
            return QStringLiteral("%1 需要选项 --%2").arg(kind.toolName, o);
    }
    for (const QString& o : refused) {
        if (a.has(o))
            return QStringLiteral("%1 没有选项 --%2").arg(kind.toolName, o);
    }
    // This is a flag without a value, so it is passed in separately and not looked up through the
    // lists above.
    if (wholeGrade && !kind.student)
        return QStringLiteral("%1 没有选项 --whole-grade").arg(kind.toolName);
    return {};
}

// Writes tab-separated text: one header line with the field names, then one line per record with
// the same number of cells. An empty record set still gives the header.
void printRows(ToolIo& io, const RecordSet& rs)
{
    QStringList header;
    for (int c = 0; c < rs.FieldCount(); ++c)
        header << SpreadsheetText(rs.FieldName(c));
    *io.out << header.join(QLatin1Char('\t')) << '\n';
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.FieldCount(); ++c)
            cells << SpreadsheetCell(rs.valueAt(r, c));
        *io.out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

int runAnalyse(ToolIo& io, const QStringList& given)
{
    const VerbArguments a(given,
                          { QStringLiteral("student-no"), QStringLiteral("grade"), QStringLiteral("class"),
                            QStringLiteral("exam"), QStringLiteral("subject"), QStringLiteral("compare") },
                          { QStringLiteral("whole-grade"), QStringLiteral("rows") });
    const bool wholeGrade = a.isSet(QStringLiteral("whole-grade"));
    const bool rows = a.isSet(QStringLiteral("rows"));
    if (!a.ok())
        return ToolMessages::usageError(io, a.error());
    // The first positional is the kind and the second the database; the code below indexes both
    // without further checks.
    if (a.positional().size() != 2)
        return ToolMessages::usageError(io, QStringLiteral("需要分析的种类和一个数据库文件路径"));
    const AnalysisKind* kind = AnalysisKindOfTool(a.positional().front());
    if (!kind) {
        QStringList names;
        for (const AnalysisKind& k : AnalysisKinds())
            names << k.toolName;
        return ToolMessages::usageError(io,
                                        QStringLiteral("不认识的分析: %1 (可用: %2)")
                                            .arg(a.positional().front(), names.join(QStringLiteral(", "))));
    }
    if (const QString problem = checkOptions(*kind, a, wholeGrade); !problem.isEmpty())
        return ToolMessages::usageError(io, problem);

    const auto opened = ToolMessages::openDatabase(io, a.positional().at(1));
    if (!opened)
        return ExitFailed;
    // The reference points into opened, which has to live as long as db is used.
    Database& db = *opened;

    // The names become keys as the windows' choices make them; a name without a row is refused.
    const QString studentNo = a.value(QStringLiteral("student-no"));
    const QString grade = a.value(QStringLiteral("grade"));
    const QString klass = a.value(QStringLiteral("class"));
    Analysis::Request request;
    request.wholeGrade = wholeGrade;
    request.selection
        = kind->student ? Analysis::SelectionOfStudentNo(db, studentNo) : Analysis::SelectionOfClass(db, grade, klass);
    // Keeps only the first name that was not found, in the order selection, exam, compared exam,
    // subject. A wrong class together with a wrong exam is reported as the class alone.
    QString unknown;
    if (!request.selection)
        unknown = kind->student ? QStringLiteral("没有学号为 %1 的学生").arg(studentNo)
                                : QStringLiteral("没有 %1 %2 的学生, 找不到这个班级").arg(grade, klass);
    // The order matters below: front() is the exam of --exam and back() that of --compare. Without
    // --compare the list has one entry.
    QList<Analysis::Named> exams { Analysis::Exam(db, a.value(QStringLiteral("exam"))) };
    if (a.has(QStringLiteral("compare")))
        exams << Analysis::Exam(db, a.value(QStringLiteral("compare")));
    for (const Analysis::Named& e : exams) {
        if (unknown.isEmpty() && !e.key)
            unknown = QStringLiteral("没有名为 %1 的考试").arg(e.name);
    }
    if (kind->usesSubject()) {
        request.subject = Analysis::Subject(db, a.value(QStringLiteral("subject")));
        if (unknown.isEmpty() && !request.subject.key)
            unknown = QStringLiteral("没有名为 %1 的科目").arg(request.subject.name);
    }
    // Leaving here keeps a mistyped name from causing a work table refresh. It counts as a usage
    // error, since the command line named something the database does not have.
    if (!unknown.isEmpty()) {
        *io.err << unknown << Qt::endl;
        return ExitUsage;
    }

    // As the windows do when they open.
    if (kind->workTable)
        WorkTables::Refresh(db, *kind->workTable);

    // Captures by reference and overwrites the exam in the shared request, so the calls must run
    // one after the other; selection, subject and wholeGrade carry over unchanged.
    const auto analyse = [&](const Analysis::Named& exam) {
        request.exam = exam;
        return Analysis::Run(db, *kind, request);
    };
    Analysis::Result current = analyse(exams.front());
    *io.out << current.note << '\n';
    if (exams.size() > 1) {
        // The first note must be saved before current is replaced, because RankChange compares the
        // two notes.
        const QString first = current.note;
        current = analyse(exams.back());
        const QString label = kind->rankLabelFor(wholeGrade);
        *io.out << '\n' << current.note << "\n\n" << Analysis::RankChange(first, current.note, label) << '\n';
    }
    if (rows) {
        *io.out << '\n';
        // current is the last analysis run, so with --compare these are the rows of the second
        // exam, not of the first.
        printRows(io, *current.rows);
    }
    io.out->flush();
    return ExitOk;
}

} // namespace

// The second form in the synopsis spells out the program name itself, because usage() puts it only
// in front of the first.
AdminVerb analyseVerb()
{
    return { kVerb,
             QStringLiteral(
                 "analyse student-subject|student-total 路径 --student-no 学号 --exam 考试 [--subject 科目] "
                 "[--whole-grade] [--compare 考试2] [--rows]\n"
                 "  veltrane-admin analyse class-subject|class-total 路径 --grade 年级 --class 班级 --exam 考试 "
                 "[--subject 科目] [--compare 考试2] [--rows]"),
             QStringLiteral("像四个成绩分析窗口一样分析: 先把工作表更新到与数据一致, 再印出结果说明(有 --compare "
                            "时还有比对说明和名次变化), "
                            "--rows 再印出排名的各行"),
             runAnalyse };
}
