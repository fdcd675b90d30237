// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ImportVerb.h"

#include "core/data/Database.h"
#include "core/import/ImportService.h"
#include "core/import/PaperSheet.h"
#include "tools/ToolMessages.h"
#include "tools/VerbArguments.h"

#include <QFileInfo>

namespace {

// Imports students, marks or item marks from a spreadsheet file and prints a report. runImport
// checks the command line, then reads the sheet and any paper file, and only then opens the
// database, so a mistake in the input is found before the database is involved. With the database
// open it proposes a column mapping, adds further sheets on request and hands all of it to
// Import::Run. The options are filled in along the way and must be complete by that call.
const QString kVerb = QStringLiteral("import");

int runImport(ToolIo& io, const QStringList& args)
{
    const VerbArguments a(args,
                          { QStringLiteral("sheet"), QStringLiteral("exam"), QStringLiteral("grade"),
                            QStringLiteral("class"), QStringLiteral("on-existing"), QStringLiteral("report"),
                            QStringLiteral("subject"), QStringLiteral("paper") },
                          { QStringLiteral("create-missing"), QStringLiteral("dry-run"),
                            QStringLiteral("exam-no-as-student-no"), QStringLiteral("all-sheets") });
    if (!a.ok())
        return ToolMessages::usageError(io, a.error());
    const QStringList& p = a.positional();
    // The size is tested first, so p[0] is read only when it exists; p[1] and p[2] below rely on
    // the same test.
    if (p.size() != 3
        || (p[0] != QLatin1String("students") && p[0] != QLatin1String("marks") && p[0] != QLatin1String("items")))
        return ToolMessages::usageError(io, QStringLiteral("需要 students、marks 或 items、数据库和要导入的文件。"));
    Import::Options options;
    // Only the three accepted words get this far, so what is neither students nor marks is items.
    options.kind = p[0] == QLatin1String("students") ? Import::Kind::Students
        : p[0] == QLatin1String("marks")             ? Import::Kind::Marks
                                                     : Import::Kind::Items;
    const bool items = options.kind == Import::Kind::Items;
    // Exam and subject together pick the stored paper that is used when no --paper is given.
    if (items && (!a.has(QStringLiteral("exam")) || !a.has(QStringLiteral("subject"))))
        return ToolMessages::usageError(io, QStringLiteral("import items 需要选项 --exam 和 --subject。"));
    // These two options have a meaning for items only. With marks, --subject is refused and not
    // silently ignored.
    for (const char* name : { "subject", "paper" }) {
        if (!items && a.has(QString::fromLatin1(name)))
            return ToolMessages::usageError(io,
                                            QStringLiteral("import %1 没有选项 --%2。").arg(p[0], QLatin1String(name)));
    }
    options.subject = a.value(QStringLiteral("subject"));
    options.exam = a.value(QStringLiteral("exam"));
    options.grade = a.value(QStringLiteral("grade"));
    options.className = a.value(QStringLiteral("class"));
    options.createMissing = a.isSet(QStringLiteral("create-missing"));
    options.dryRun = a.isSet(QStringLiteral("dry-run"));
    // Only keep and replace are assigned. The word stop, like leaving the option out, keeps the
    // value that Import::Options starts with.
    const QString onExisting = a.value(QStringLiteral("on-existing"));
    if (onExisting == QLatin1String("keep"))
        options.onExisting = Import::OnExisting::Keep;
    else if (onExisting == QLatin1String("replace"))
        options.onExisting = Import::OnExisting::Replace;
    else if (!onExisting.isEmpty() && onExisting != QLatin1String("stop"))
        return ToolMessages::usageError(io, QStringLiteral("--on-existing 只能是 keep、replace 或 stop。"));

    const QString file = p[2];
    const Import::ReadSheet read = Import::ReadFile(file, a.value(QStringLiteral("sheet")));
    // An unreadable file is a failure of the work and not of the command line, hence ExitFailed
    // and not a usage error.
    if (!read.ok()) {
        *io.err << read.error << Qt::endl;
        return ExitFailed;
    }
    if (a.has(QStringLiteral("paper"))) {
        const Import::ReadSheet paperFile = Import::ReadFile(a.value(QStringLiteral("paper")));
        if (!paperFile.ok()) {
            *io.err << paperFile.error << Qt::endl;
            return ExitFailed;
        }
        // Collects what is wrong with the paper itself, apart from the report of the import. A
        // paper with problems ends the run here, before the database is opened.
        Import::Report problems;
        options.paper = Import::ReadPaperSheet(paperFile.sheet, problems);
        if (!problems.ok()) {
            *io.err << QStringLiteral("试卷 %1 不能使用。").arg(a.value(QStringLiteral("paper"))) << problems.failure
                    << Qt::endl;
            for (const QString& line : problems.problemLines())
                *io.err << line << Qt::endl;
            return ExitFailed;
        }
    }
    const auto opened = ToolMessages::openDatabase(io, p[1]);
    if (!opened)
        return ExitFailed;
    Database& db = *opened;
    // For items the columns are matched to a paper: the one from --paper if it was given, else the
    // one stored for this exam and subject. The other kinds are proposed from the sheet and the
    // database.
    Import::SheetMapping mapping = items
        ? Import::ProposeItems(read.sheet,
                               options.paper ? options.paper : Import::StoredPaper(db, options.exam, options.subject))
        : Import::Propose(db, read.sheet, options.kind);
    // Has to come before the mapping is put into the list and passed to SheetsAlike, so that the
    // further sheets are sought with the changed mapping.
    if (a.isSet(QStringLiteral("exam-no-as-student-no")))
        mapping.useExamNoAsStudentNo();
    QList<Import::SheetToRead> sheets { { read.sheet, mapping } };
    // Other sheets are looked for only with a mapping that is ok; otherwise the first sheet goes
    // to Import::Run alone.
    if (a.isSet(QStringLiteral("all-sheets")) && mapping.ok())
        sheets += Import::SheetsAlike(db, file, read.sheet, mapping);
    options.fileName = QFileInfo(file).fileName();
    // Starts with all sheet names and loses those being read, which leaves the unread ones: with
    // A, B and C in the file and A and C read, B remains.
    options.otherSheets = read.sheetNames;
    for (const Import::SheetToRead& s : std::as_const(sheets))
        options.otherSheets.removeAll(s.sheet.name);
    const Import::Report report
        = Import::Run(db, sheets, options, ChangeContext::Tool(QStringLiteral("导入 ") + options.fileName));

    *io.out << report.summary() << Qt::endl;
    // Problem lines belong to the result and go to the normal output, also when the import failed.
    for (const QString& line : report.problemLines())
        *io.out << line << Qt::endl;
    if (a.has(QStringLiteral("report"))) {
        ToolMessages::removeStaleTemporaries(io, QFileInfo(a.value(QStringLiteral("report"))).absoluteFilePath());
        // saveCsv returns an error text, empty on success. The report is written after a failed
        // import too. If it cannot be saved the exit code is ExitFailed even when the import
        // itself went well, so that code alone does not prove that nothing was imported.
        if (const QString e = report.saveCsv(a.value(QStringLiteral("report"))); !e.isEmpty()) {
            *io.err << e << Qt::endl;
            return ExitFailed;
        }
    }
    return report.ok() ? ExitOk : ExitFailed;
}

} // namespace

// Items have a form of their own in the synopsis because they require --exam and --subject and
// alone accept --paper, as runImport enforces.
AdminVerb importVerb()
{
    return { kVerb,
             QStringLiteral("import students|marks 数据库 文件 [--sheet 工作表] [--exam 考试] [--grade 年级] "
                            "[--class 班级] [--on-existing keep|replace|stop] [--create-missing] [--dry-run] "
                            "[--exam-no-as-student-no] [--all-sheets] [--report 报告.csv]\n"
                            "  veltrane-admin import items 数据库 文件 --exam 考试 --subject 科目 [--paper 试卷表] "
                            "[--sheet 工作表] [--grade 年级] [--class 班级] [--on-existing keep|replace|stop] "
                            "[--create-missing] [--dry-run] [--exam-no-as-student-no] [--all-sheets] "
                            "[--report 报告.csv]"),
             QStringLiteral(
                 "从 .xlsx、.xls 或 .csv 导入学生、成绩或小题成绩（items：每题一列，试卷表有题号、满分、题型、"
                 "答案、知识点，不给时用库中的试卷）: 每一行先检查, 一行不能导入就什么都不写; "
                 "--all-sheets 同时导入列相同的其他工作表; 打印结果(读了哪个文件、哪些工作表)和按行列的报告"),
             runImport };
}
