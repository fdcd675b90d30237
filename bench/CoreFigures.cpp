// SPDX-License-Identifier: GPL-3.0-or-later
// The figures that need no window: the working-table rebuilds and their floor in the sqlite3
// shell, the workbook export, recording marks, the login check and the program's start.
#include "bench/BenchData.h"
#include "bench/ChildProcess.h"
#include "bench/Figures.h"
#include "core/analysis/WorkTables.h"
#include "core/app/Passwords.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/Workbook.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkList.h"
#include "core/school/AdminAccount.h"
#include "core/services/LoginCheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <chrono>
#include <unistd.h>

namespace Figures {

namespace {

const QStringList kWorkTables { QStringLiteral("tblStudentHz"), QStringLiteral("tblBjHz"), QStringLiteral("tblBjZCJ") };

// The three rebuilds one after another, as the three analysis windows do when they open.
void rebuild(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const auto method = a.option(QStringLiteral("method")) == QLatin1String("perrow") ? WorkTables::Method::PerRow
                                                                                      : WorkTables::Method::SetBased;
    QElapsedTimer total;
    total.start();
    Timed(kWorkTables[0], [&] { WorkTables::RebuildStudentTotals(CurrentDb(), method); });
    Timed(kWorkTables[1], [&] { WorkTables::RebuildClassSubjects(CurrentDb(), method); });
    Timed(kWorkTables[2], [&] { WorkTables::RebuildClassTotals(CurrentDb(), method); });
    Report(QStringLiteral("total"), Ms(total));
    CloseDatabase();
}

// One mark changed (as on another computer), then each working table brought up to date, as the
// analysis window that reads it does when it opens: only that exam's rows are rebuilt.
void refreshAfterOneMark(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    for (const auto t :
         { WorkTables::Table::StudentTotals, WorkTables::Table::ClassSubjects, WorkTables::Table::ClassTotals })
        if (WorkTables::Refresh(CurrentDb(), t) != WorkTables::Refreshed::Current)
            Fail(QStringLiteral("%1 was not current in the cached school").arg(WorkTables::TableName(t)));
    CurrentDb().execute(
        QStringLiteral("UPDATE tblExam SET Mark = Mark + 0.5 WHERE ID = (SELECT MIN(ID) FROM tblExam)"));
    QElapsedTimer total;
    total.start();
    for (const auto t :
         { WorkTables::Table::StudentTotals, WorkTables::Table::ClassSubjects, WorkTables::Table::ClassTotals }) {
        WorkTables::Refreshed done = WorkTables::Refreshed::Current;
        Timed(WorkTables::TableName(t), [&] { done = WorkTables::Refresh(CurrentDb(), t); });
        if (done != WorkTables::Refreshed::Exams)
            Fail(QStringLiteral("%1 was not refreshed by one exam's rows").arg(WorkTables::TableName(t)));
    }
    Report(QStringLiteral("total"), Ms(total));
    CloseDatabase();
}

// The floor: the rebuilds' own statements, each table's in one transaction as the program runs
// them, in a plain run of the sqlite3 shell with the settings the program opens the file with.
// The time is the sum of the shell's own statement timings (its start is not counted).
void sqliteFloor(const Args& a)
{
    const QString copy = BenchData::WorkingCopy(a.database, a.scratch);
    UseDatabaseFile(copy);
    const QStringList statements = WorkTables::SetBasedStatements(CurrentDb());
    CloseDatabase();
    if (statements.size() != 2 * kWorkTables.size())
        Fail(QStringLiteral("expected a DELETE and an INSERT per working table"));

    // As core/db/sqlite/SqliteEngine.cpp opens a file.
    QByteArray script = "PRAGMA synchronous = FULL;\nPRAGMA cache_size = -16384;\nPRAGMA temp_store = MEMORY;\n"
                        ".timer on\n";
    for (int i = 0; i < statements.size(); i += 2)
        script += "BEGIN IMMEDIATE;\n" + statements[i].toUtf8() + ";\n" + statements[i + 1].toUtf8() + ";\nCOMMIT;\n";
    const QList<double> ms = SqliteShellTimings(copy, script);
    // BEGIN, DELETE, INSERT, COMMIT for each table.
    if (ms.size() != 4 * kWorkTables.size())
        Fail(QStringLiteral("sqlite3 printed %1 timings instead of %2").arg(ms.size()).arg(4 * kWorkTables.size()));
    double total = 0;
    for (int t = 0; t < kWorkTables.size(); ++t) {
        double table = 0;
        for (int i = 0; i < 4; ++i)
            table += ms[4 * t + i];
        Report(kWorkTables[t], table);
        total += table;
    }
    Report(QStringLiteral("total"), total);
}

// A full sheet: 32,767 students with all twelve columns filled, written as the grid export
// writes a result (without opening a spreadsheet program afterwards).
void exportWorkbook(const Args& a)
{
    const QString db = a.scratch + QStringLiteral("/export.mdb");
    Schema::createDatabase(db);
    UseDatabaseFile(db);
    CurrentDb().execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
        "INSERT INTO tblStudent (学号, 名字, 性别, 年龄, 联系电话, 家庭地址, 民族, 籍贯, 出生年月日, ClassID, YearID) "
        "SELECT printf('2024%05d', i), '学生' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, 12 + i % 4, "
        "printf('139%08d', i), '江苏省南京市鼓楼区北京西路' || i || '号', '汉', '江苏南京', "
        "date('2010-01-01', '+' || (i % 1500) || ' days'), 1 + i % 8, 1 + i % 3 FROM n"));
    const auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent"));
    const QString out = a.scratch + QStringLiteral("/export.xlsx");
    Workbook::Report report;
    Timed(QStringLiteral("write"), [&] { report = Workbook::write(*rs, out); });
    if (!report.ok() || report.rowsWritten != 32767 || rs->FieldCount() != 12)
        Fail(QStringLiteral("export wrote %1 rows of %2 columns: %3")
                 .arg(report.rowsWritten)
                 .arg(rs->FieldCount())
                 .arg(report.error));
    CloseDatabase();
}

// Every mark, fetched whole into a result set as a grid gets it: the cost of the engine and of
// the result's storage, without a window.
void fetchMarks(const Args& a)
{
    UseDatabaseFile(a.database);
    RecordSetPtr rs;
    Timed(QStringLiteral("fetch"), [&] { rs = CurrentDb().openRecordSet(QStringLiteral("qryExam")); });
    if (rs->RecordCount() < 1000000)
        Fail(QStringLiteral("qryExam has only %1 rows").arg(rs->RecordCount()));
    CloseDatabase();
}

// Every mark read as the score-entry window reads them (the marks' keys and values with the
// names they refer to, joined and ordered here), on a connection of its own as its loader opens.
void readMarkList(const Args& a)
{
    UseDatabaseFile(a.database);
    std::unique_ptr<Engine> engine;
    Timed(QStringLiteral("open"),
          [&] { engine = openEngine(CurrentDb().Location(), Engine::OpenMode::BackgroundRead); });
    std::unique_ptr<ResultTable> rows;
    Timed(QStringLiteral("marklist"), [&] { rows = MarkList::ReadAll(*engine); });
    if (rows->rowCount() < 1000000)
        Fail(QStringLiteral("the marks read are only %1 rows").arg(rows->rowCount()));
    CloseDatabase();
}

// One login: the user's row and the check of the typed password against its stored hash.
void login(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const QString password = AdminAccount::generatePassword();
    CurrentDb().execute(QStringLiteral("UPDATE tblUser SET PassWord = ? WHERE UserName = ?"),
                        { Passwords::hash(password), AdminAccount::kUserName });
    LoginCheck::Result result;
    Timed(QStringLiteral("verify"),
          [&] { result = LoginCheck::Verify(CurrentDb(), AdminAccount::kUserName, password); });
    if (!result.succeeded)
        Fail(QStringLiteral("the login was refused"));
    CloseDatabase();
}

// The program itself, from its start until the login window has painted itself. It runs from
// a folder of its own with the school beside it, so it finds its database without asking and
// leaves no settings file in the build folder.
void startup(const Args& a)
{
    const QString folder = a.scratch + QStringLiteral("/program");
    QDir().mkpath(folder);
    const QString program = folder + QStringLiteral("/veltrane");
    const QString built = a.binFolder + QStringLiteral("/veltrane");
    if (!QFileInfo(built).isExecutable())
        Fail(QStringLiteral("%1 is missing: build the program first").arg(built));
    // A hard link is the program's own file under another name; a copy where that is refused.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(program).constData()) != 0
        && !QFile::copy(built, program))
        Fail(QStringLiteral("cannot place the program in %1").arg(folder));
    QFile::link(a.database, folder + QStringLiteral("/Data.mdb"));

    const auto started = std::chrono::steady_clock::now().time_since_epoch();
    const ChildProcess::Result r = ChildProcess::run(
        program, {}, { QStringLiteral("VELTRANE_EXIT_WHEN_SHOWN=1"), QStringLiteral("QT_QPA_PLATFORM=offscreen") }, {},
        60000);
    static const QRegularExpression shown(QStringLiteral("VELTRANE_SHOWN ([0-9]+)"));
    const auto m = shown.match(QString::fromUtf8(r.out));
    if (!r.ok() || !m.hasMatch())
        Fail(QStringLiteral("veltrane did not report its login window (%1): %2")
                 .arg(r.ending(), QString::fromUtf8(r.err)));
    const double ms
        = double(m.captured(1).toLongLong() - std::chrono::duration_cast<std::chrono::nanoseconds>(started).count())
        / 1e6;
    Report(QStringLiteral("shown"), ms);
    ReportPeak(PeakKbOf(r.out));
}

} // namespace

// A new exam with no marks yet, so that every mark recorded is a first entry. Its name is the
// run's own: a school on a server is not copied for each run, and a second run must not find
// the marks of the first.
QString AddBenchExam()
{
    const QString name = QStringLiteral("基准测试录入考试%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QDateTime::currentMSecsSinceEpoch());
    CurrentDb().execute(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES (?)"), { name });
    return name;
}

// Marks one after another through the function behind "成绩录入": look-ups of the subject, the
// exam and an existing mark, then the one statement that writes it, each in its own transaction.
void recordMarks(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const int marks = a.number(QStringLiteral("marks"), 1000);
    const QString exam = AddBenchExam();
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT 科目 FROM tblSubject ORDER BY ID"));
    const auto students = CurrentDb().openRecordSet(QStringLiteral("SELECT ID FROM tblStudent ORDER BY ID"));
    const int perStudent = subjects->RecordCount();
    const ChangeContext context = ChangeContext::Tool();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < marks; ++i) {
        const auto outcome
            = MarkEntry::Record(CurrentDb(), context, students->valueAt(i / perStudent, 0).toLongLong(),
                                subjects->textAt(i % perStudent, 0), exam,
                                QString::number(40 + (i * 7) % 60) + QStringLiteral(".5"), [] { return true; });
        if (outcome != MarkEntry::Outcome::Inserted)
            Fail(QStringLiteral("mark %1 was not inserted").arg(i));
    }
    Report(QStringLiteral("record"), Ms(t));
    CloseDatabase();
}

// The text filter over every mark, key by key as a user types a name and then an exam: the
// first key also indexes the five text columns.
void textFilter(const Args& a)
{
    UseDatabaseFile(a.database);
    const RecordSetPtr rs = CurrentDb().openRecordSet(QStringLiteral("qryExam"));
    RecordSet::TextFilter f;
    for (const char* name : { "名字", "年级名称", "班级名称", "考试名称", "科目" })
        f.columns << rs->FieldIndex(QString::fromUtf8(name));
    const QString typed = rs->textAt(rs->RecordCount() / 2, f.columns[0]);
    double longest = 0;
    for (int i = 1; i <= typed.size(); ++i) {
        f.text = typed.left(i);
        const double ms = Timed(QStringLiteral("key%1").arg(i), [&] { rs->setTextFilter(f); });
        if (i > 1)
            longest = std::max(longest, ms);
    }
    if (rs->RecordCount() == 0)
        Fail(QStringLiteral("the filter kept no mark of %1").arg(typed));
    f.text.clear();
    Timed(QStringLiteral("clear"), [&] { rs->setTextFilter(f); });
    Report(QStringLiteral("later"), longest);
    CloseDatabase();
}

// veltrane-admin as a script runs it: the median of twenty whole commands each, the bare start
// (--version) and an analysis of the unchanged school (a student's total in the latest exam,
// after one run that brings the working tables up to date).
static void toolCommands(const Args& a)
{
    const QString copy = BenchData::WorkingCopy(a.database, a.scratch);
    UseDatabaseFile(copy);
    const QString student
        = CurrentDb().queryValue(QStringLiteral("SELECT 学号 FROM tblStudent ORDER BY ID")).toString();
    const QString exam
        = CurrentDb().queryValue(QStringLiteral("SELECT 考试名称 FROM tblExamInfo ORDER BY ID DESC")).toString();
    CloseDatabase();
    const QString tool = a.binFolder + QStringLiteral("/veltrane-admin");
    const QStringList analyse { QStringLiteral("analyse"),
                                QStringLiteral("student-total"),
                                copy,
                                QStringLiteral("--student-no"),
                                student,
                                QStringLiteral("--exam"),
                                exam };
    const auto median = [&](const QStringList& arguments) {
        QList<double> ms;
        for (int i = 0; i < 20; ++i) {
            const ChildProcess::Result r = ChildProcess::run(tool, arguments);
            if (!r.ok())
                Fail(QStringLiteral("veltrane-admin %1: %2").arg(r.ending(), QString::fromUtf8(r.err)));
            ms << r.wallMs;
        }
        std::sort(ms.begin(), ms.end());
        return ms[ms.size() / 2];
    };
    median(analyse); // brings the working tables up to date
    const double bare = median({ QStringLiteral("--version") });
    const double whole = median(analyse);
    Report(QStringLiteral("bare"), bare);
    Report(QStringLiteral("analyse"), whole);
    Report(QStringLiteral("above"), whole - bare);
}

QList<Figure> coreFigures()
{
    return {
        { QStringLiteral("rebuild"), false, rebuild },
        { QStringLiteral("refresh"), false, refreshAfterOneMark },
        { QStringLiteral("sqlite-floor"), false, sqliteFloor },
        { QStringLiteral("fetch"), false, fetchMarks },
        { QStringLiteral("marklist"), false, readMarkList },
        { QStringLiteral("export"), false, exportWorkbook },
        { QStringLiteral("record"), false, recordMarks },
        { QStringLiteral("login"), false, login },
        { QStringLiteral("startup"), false, startup },
        { QStringLiteral("tool-commands"), false, toolCommands },
        { QStringLiteral("text-filter"), false, textFilter },
    };
}

} // namespace Figures
