// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ReportVerb.h"

#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/papers/PaperAnalysis.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/GradeLevels.h"
#include "core/reports/PaperTables.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ReportWorkbook.h"
#include "core/reports/ScoreBands.h"
#include "core/reports/ScoreSegments.h"
#include "core/reports/ScoreSlips.h"
#include "printing/PaperReportRenderer.h"
#include "printing/SlipRenderer.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace {

// Makes the exam reports from the command line. runReport checks the arguments, opens the
// database, checks the given names against it and hands over to stats, segments, slips or items.
// Each of these loads its own data and returns the exit code; tables go out through printTable,
// files go to the absolute path of --output. The handlers rely on the earlier checks, for instance
// that --exam and --grade are present and known.
const QString kVerb = QStringLiteral("report");

struct Options
{
    QString kind;
    QString path;
    VerbArguments args;
    bool levels = false;
};

// The first name the database does not know, as a message; empty when it knows them all.
QString unknownName(Database& db, const VerbArguments& a)
{
    struct Check
    {
        const char* option;
        NameLists::List list;
        // Chinese text in UTF-8, so it is read with fromUtf8; the option names are plain ASCII.
        const char* what;
    };
    // The order decides which name is reported when several are unknown: with a wrong grade and a
    // wrong class, the message names the grade.
    static const Check checks[] = {
        { "grade", NameLists::List::Year, "年级" },       { "exam", NameLists::List::ExamInfo, "考试" },
        { "compare", NameLists::List::ExamInfo, "考试" }, { "class", NameLists::List::Class, "班级" },
        { "subject", NameLists::List::Subject, "科目" },
    };
    for (const Check& c : checks) {
        const QString option = QString::fromLatin1(c.option);
        if (a.has(option) && !NameLists::keyOf(db, c.list, a.value(option)))
            return QStringLiteral("没有名为 %1 的%2。").arg(a.value(option), QString::fromUtf8(c.what));
    }
    return {};
}

// Prints a heading line, then one line per row, with tabs between the cells. Nothing is flushed
// here; runReport does that at the end.
void printTable(ToolIo& io, const Reports::ReportTable& t)
{
    QStringList headings;
    for (const auto& c : t.columns)
        headings << SpreadsheetText(c.heading);
    *io.out << headings.join(QLatin1Char('\t')) << '\n';
    for (int r = 0; r < t.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columns.size(); ++c) {
            const QString text = t.cellText(r, c, false);
            // Only text cells go through SpreadsheetText, like the headings. Cells of other kinds
            // are printed as cellText gives them, so a number reaches a script without any
            // marking.
            cells << (t.columns[c].kind == Reports::ReportColumn::Kind::Text ? SpreadsheetText(text) : text);
        }
        *io.out << cells.join(QLatin1Char('\t')) << '\n';
    }
}

// Prints a single table, or writes a workbook when --output is given. `width` goes into the
// workbook's sheets only; the printed table does not depend on it.
int stats(Database& db, ToolIo& io, const VerbArguments& a, double width)
{
    const auto statistics
        = Reports::ExamStatistics::Load(db, a.value(QStringLiteral("grade")), a.value(QStringLiteral("exam")));
    if (!a.has(QStringLiteral("output"))) {
        printTable(io, Reports::StatisticsTable(statistics));
        return ExitOk;
    }
    // Made absolute once, so that the removal of old temporaries and the write work on the same
    // path.
    const QString out = QFileInfo(a.value(QStringLiteral("output"))).absoluteFilePath();
    ToolMessages::removeStaleTemporaries(io, out);
    // The writer returns its error as text; an empty text means the file was written.
    if (const QString e = Reports::WriteReportWorkbook(Reports::StatisticsSheets(statistics, width), out);
        !e.isEmpty()) {
        *io.err << e << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

// Counts the marks of one subject, or the totals when no --subject is given. The result is only
// printed: runReport refuses --output for this kind.
int segments(Database& db, ToolIo& io, const VerbArguments& a)
{
    const QString grade = a.value(QStringLiteral("grade"));
    const QString exam = a.value(QStringLiteral("exam"));
    const auto marks = Reports::GradeExamMarks::Load(db, grade, exam);
    QList<double> scores;
    if (a.has(QStringLiteral("subject"))) {
        const int j = marks.subjectIndex(a.value(QStringLiteral("subject")));
        // A subject the database knows can still be absent from these marks. The index must not be
        // passed on then, because marksOf(-1) asks for the totals, which would be printed under
        // the subject's name. `scores` stays empty instead.
        if (j >= 0)
            scores = marks.marksOf(j);
    } else {
        scores = marks.marksOf(-1);
    }
    const QString what
        = a.has(QStringLiteral("subject")) ? a.value(QStringLiteral("subject")) : Reports::ExamStatistics::TotalName();
    printTable(io, Reports::SegmentTable(grade, exam, what, Reports::CountSegments(scores)));
    return ExitOk;
}

int slips(Database& db, ToolIo& io, const VerbArguments& a, bool levels, int perPage)
{
    // Slips have no printed form, so this kind cannot do without --output, unlike stats and items.
    if (!a.has(QStringLiteral("output")))
        return ToolMessages::usageError(io, QStringLiteral("report slips 需要 -o 文件.pdf。"));
    // Filled by position, so the values must keep the order of the fields in SlipRequest. The
    // empty braces leave `shares` at its defaults unless --shares replaces them below.
    Reports::SlipRequest request { a.value(QStringLiteral("grade")),
                                   a.value(QStringLiteral("exam")),
                                   a.value(QStringLiteral("class")),
                                   a.value(QStringLiteral("compare")),
                                   levels,
                                   {},
                                   a.isSet(QStringLiteral("lost-items")) };
    if (a.has(QStringLiteral("shares"))) {
        // The defaults must go first, because the loop appends. With "10, 20,x" it takes 10 and 20
        // and then stops at x with the usage message; an empty part, as in "10,,20", stops it too.
        request.shares.percents.clear();
        for (const QString& p : a.value(QStringLiteral("shares")).split(QLatin1Char(','))) {
            bool ok = false;
            request.shares.percents << p.trimmed().toDouble(&ok);
            if (!ok)
                return ToolMessages::usageError(io, QStringLiteral("--shares 需要五个用逗号分开的百分数。"));
        }
        // The loop only proves that each part is a number; the rules for the list as a whole are
        // left to problem().
        if (const QString problem = request.shares.problem(); !problem.isEmpty())
            return ToolMessages::usageError(io, problem);
    }

    // Fonts and painting need the GUI application the tool makes for a verb that paints.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        *io.err << QStringLiteral("无法绘制成绩单：没有图形界面的程序环境。") << Qt::endl;
        return ExitFailed;
    }

    const auto slips = Reports::ScoreSlips::Load(db, request);
    const QString out = QFileInfo(a.value(QStringLiteral("output"))).absoluteFilePath();
    ToolMessages::removeStaleTemporaries(io, out);
    // This renderer and the one that counts pages for the message get the same slips and the same
    // perPage, so that the printed page count fits the file.
    if (const QString e = SlipRenderer(slips, perPage).writePdf(out); !e.isEmpty()) {
        *io.err << e << Qt::endl;
        return ExitFailed;
    }
    *io.out << QStringLiteral("%1 张成绩单，%2 页：%3")
                   .arg(slips.slips.size())
                   .arg(SlipRenderer(slips, perPage).pageCount())
                   .arg(out)
            << '\n';
    return ExitOk;
}

// Analyses the paper of one subject. The marks are loaded for the whole grade even with --class;
// the class is picked out by Compute.
int items(Database& db, ToolIo& io, const VerbArguments& a)
{
    const Papers::PaperMarks marks = Papers::PaperMarks::Load(
        db, a.value(QStringLiteral("exam")), a.value(QStringLiteral("subject")), a.value(QStringLiteral("grade")));
    // Exam and subject are both known to the database by now, but that does not mean that a paper
    // exists for the two together.
    if (!marks.hasPaper) {
        *io.err << QStringLiteral("考试 %1 的 %2 没有试卷（先用 import items 导入小题成绩）。")
                       .arg(a.value(QStringLiteral("exam")), a.value(QStringLiteral("subject")))
                << Qt::endl;
        return ExitFailed;
    }
    const QString klass = a.value(QStringLiteral("class"));
    // An empty class stands for the whole grade and skips this check. A class that exists but has
    // no marks for this paper is refused here, before anything is computed.
    if (!klass.isEmpty() && marks.classIndex(klass) < 0) {
        *io.err << QStringLiteral("%1 %2 没有学生有这份试卷的小题成绩。").arg(marks.grade, klass) << Qt::endl;
        return ExitFailed;
    }
    const Papers::PaperAnalysis analysis = Papers::PaperAnalysis::Compute(marks, klass);
    // The printed form ends with the alpha text after the table, so the last output is not a row
    // of tab-separated cells.
    if (!a.has(QStringLiteral("output"))) {
        printTable(io, Reports::ItemTable(analysis));
        *io.out << Reports::AlphaText(analysis) << '\n';
        return ExitOk;
    }
    const QString out = QFileInfo(a.value(QStringLiteral("output"))).absoluteFilePath();
    QString error;
    // The ending of the file name chooses the format, in upper or lower case: "a.XLSX" gives a
    // workbook, "a.pdf" a painted report, and "a.csv" a usage error.
    if (out.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        error = Reports::WriteReportWorkbook(Reports::PaperSheets(analysis), out);
    } else if (out.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        // Tested in this branch only, because the workbook is written without painting.
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            *io.err << QStringLiteral("无法绘制报告：没有图形界面的程序环境。") << Qt::endl;
            return ExitFailed;
        }
        error = PaperReportRenderer(analysis).writePdf(out);
    } else {
        return ToolMessages::usageError(io, QStringLiteral("report items 的 -o 需要 .xlsx 或 .pdf 文件。"));
    }
    if (!error.isEmpty()) {
        *io.err << error << Qt::endl;
        return ExitFailed;
    }
    return ExitOk;
}

// The checks go from cheap to costly: syntax, kind, options, number ranges, then the database and
// the names in it. Wrong arguments give a usage error, while a database that cannot be opened
// gives ExitFailed.
int runReport(ToolIo& io, const QStringList& given)
{
    // "-o FILE" is "--output FILE".
    QStringList args = given;
    // Only arguments before "--" are rewritten, since by convention it ends the options: in "stats
    // -- -o" the last word stays as it is.
    const qsizetype end = args.indexOf(QStringLiteral("--"));
    for (qsizetype i = 0; i < (end < 0 ? args.size() : end); ++i) {
        if (args[i] == QLatin1String("-o"))
            args[i] = QStringLiteral("--output");
    }
    // The first list holds the options that take a value, the second the switches.
    const VerbArguments a(args,
                          { QStringLiteral("exam"), QStringLiteral("grade"), QStringLiteral("class"),
                            QStringLiteral("subject"), QStringLiteral("compare"), QStringLiteral("output"),
                            QStringLiteral("band-width"), QStringLiteral("shares"), QStringLiteral("per-page") },
                          { QStringLiteral("levels"), QStringLiteral("lost-items") });
    const bool levels = a.isSet(QStringLiteral("levels"));
    if (!a.ok())
        return ToolMessages::usageError(io, a.error());
    if (a.positional().size() != 2)
        return ToolMessages::usageError(io, QStringLiteral("需要报表的种类和一个数据库文件路径。"));
    const QString kind = a.positional().front();
    // The options with a value that each kind takes besides --exam and --grade. An empty list also
    // marks an unknown kind, so a new kind without options of its own would be refused by the next
    // check.
    const QStringList allowed = kind == QLatin1String("stats") ? QStringList { "output", "band-width" }
        : kind == QLatin1String("segments")                    ? QStringList { "subject" }
        : kind == QLatin1String("slips") ? QStringList { "class", "compare", "output", "shares", "per-page" }
        : kind == QLatin1String("items") ? QStringList { "class", "subject", "output" }
                                         : QStringList {};
    if (allowed.isEmpty())
        return ToolMessages::usageError(
            io, QStringLiteral("不认识的报表：%1（可用：stats、segments、slips、items）").arg(kind));
    if (kind == QLatin1String("items") && !a.has(QStringLiteral("subject")))
        return ToolMessages::usageError(io, QStringLiteral("report items 需要选项 --subject。"));
    for (const QString& needed : { QStringLiteral("exam"), QStringLiteral("grade") }) {
        if (!a.has(needed))
            return ToolMessages::usageError(io, QStringLiteral("report %1 需要选项 --%2。").arg(kind, needed));
    }
    // --exam and --grade are left out because every kind needs them. Another option with a value
    // has to be added here as well, or kinds that do not use it would accept it silently.
    for (const char* name : { "class", "subject", "compare", "output", "band-width", "shares", "per-page" }) {
        const QString o = QString::fromLatin1(name);
        if (a.has(o) && !allowed.contains(o))
            return ToolMessages::usageError(io, QStringLiteral("report %1 没有选项 --%2。").arg(kind, o));
    }
    for (const char* name : { "levels", "lost-items" }) {
        if (a.isSet(QString::fromLatin1(name)) && kind != QLatin1String("slips"))
            return ToolMessages::usageError(io,
                                            QStringLiteral("report %1 没有选项 --%2。").arg(kind, QLatin1String(name)));
    }
    // The ranges the windows allow, before the database is opened.
    QString wrong;
    // Both numbers are read whatever the kind; a kind that does not take the option gets the
    // default, here 10.
    const auto width
        = a.number(QStringLiteral("band-width"), Reports::kNarrowestBand, Reports::kWidestBand, 10, &wrong);
    const auto perPage = a.number(QStringLiteral("per-page"), SlipRenderer::MinPerPage, SlipRenderer::MaxPerPage,
                                  SlipRenderer::DefaultPerPage, &wrong, true);
    if (!width || !perPage)
        return ToolMessages::usageError(io, wrong);

    const auto opened = ToolMessages::openDatabase(io, a.positional().at(1));
    if (!opened)
        return ExitFailed;
    // `db` refers to what `opened` holds, so `opened` has to stay alive until the handler has
    // returned.
    Database& db = *opened;
    // An unknown name counts as a wrong argument, hence ExitUsage although the database was
    // opened.
    if (const QString unknown = unknownName(db, a); !unknown.isEmpty()) {
        *io.err << unknown << Qt::endl;
        return ExitUsage;
    }
    int code = ExitOk;
    // The last branch can take slips for granted because other kinds were refused above. A new
    // kind needs its own branch here, or it would run as slips.
    if (kind == QLatin1String("stats"))
        code = stats(db, io, a, *width);
    else if (kind == QLatin1String("segments"))
        code = segments(db, io, a);
    else if (kind == QLatin1String("items"))
        code = items(db, io, a);
    else
        code = slips(db, io, a, levels, int(*perPage));
    io.out->flush();
    return code;
}

} // namespace

AdminVerb reportVerb()
{
    return { kVerb,
             QStringLiteral(
                 "report stats 路径 --exam 考试 --grade 年级 [-o 文件.xlsx] [--band-width 分数(1-200)]\n"
                 "  veltrane-admin report segments 路径 --exam 考试 --grade 年级 [--subject 科目]\n"
                 "  veltrane-admin report slips 路径 --exam 考试 --grade 年级 [--class 班级] "
                 "[--compare 考试2] [--levels] [--shares A,B,C,D,E] [--lost-items] [--per-page 张数(1-6)] -o 文件.pdf\n"
                 "  veltrane-admin report items 路径 --exam 考试 --subject 科目 --grade 年级 [--class 班级] "
                 "[-o 文件.xlsx|文件.pdf]"),
             QStringLiteral("成绩统计（不带 -o 时印出以制表符分隔的各行）、一分一段表、成绩单（PDF）、试卷分析（items："
                            "每道题的难度、区分度等，不带 -o 时印出以制表符分隔的各行和信度α）"),
             runReport,
             // The statistics and the segments are tables; any other report may paint.
             [](const QStringList& args) {
                 // Looks at the first argument unparsed. With no arguments, or an option placed
                 // before the kind, the answer is yes, so painting is never ruled out by mistake.
                 const QString kind = args.value(0);
                 return kind != QLatin1String("stats") && kind != QLatin1String("segments");
             } };
}
