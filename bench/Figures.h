// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

// The figures of the benchmark. Each run of a figure happens in a child process of its own, so
// that the peak memory the driver reads for it is that figure's alone. A run measures once and
// prints its values on stdout as lines "value <key> <milliseconds>"; a figure whose measured
// work runs in yet another process (the sqlite3 shell, the program itself) adds "peak <kB>".
// A run that fails says why on stderr and exits with a non-zero code.
namespace Figures {

struct Args
{
    QString database; // the cached school (or a copy on a server); figures that write work on a copy of a file
    QString scratch; // a folder of this run's own, removed afterwards
    QString binFolder; // where veltrane and veltrane-bench are
    QMap<QString, QString> options;

    QString option(const QString& name, const QString& fallback = {}) const { return options.value(name, fallback); }
    int number(const QString& name, int fallback) const;
};

struct Figure
{
    QString name;
    bool windows; // needs a QApplication (run offscreen)
    std::function<void(const Args&)> run; // throws on failure
};

const QList<Figure>& all();
const Figure* find(const QString& name);

// Output of a run.
void Report(const QString& key, double ms);
// The peak memory of the run: the figure's own process unless the figure reported that of the
// process it measured. (wait4's figure will not do: a process started by exec inherits the
// high-water mark of the image it replaced, so every child would count the driver's memory.)
void ReportPeak(long kb);
bool PeakReported();
// VmHWM of /proc/self/status, or of the status text `status` of another process; 0 when unknown.
long PeakKbOf(const QByteArray& status);
long OwnPeakKb();
double Ms(const QElapsedTimer& t);
// Runs `work` and reports its time under `key`; returns the time.
double Timed(const QString& key, const std::function<void()>& work);

// Thrown for a run that cannot give a figure (a wrong result, a missing tool).
struct Failure
{
    QString what;
};
[[noreturn]] void Fail(const QString& what);

// Runs `script` in a plain run of the sqlite3 shell on `file` (its peak memory reported as the
// figure's, read by a command the script ends with) and returns the shell's own statement timings
// ("Run Time: real"), in milliseconds and in order. Fails the run when the shell is missing or
// fails.
QList<double> SqliteShellTimings(const QString& file, const QByteArray& script);

// Adds an exam name with no marks yet to the open database and returns it, so that every mark
// a figure records is a first entry.
QString AddBenchExam();

// A spreadsheet made from the cached school, before the clock starts, for the figures that read
// or import one: "marks" (the marks of the exam with the most marks, 学号, 名字 and a column per
// subject, a row per student) or "students" (the student list, eleven columns), each under a
// merged title, as "xlsx" (shared strings, as a spreadsheet program saves) or "csv" (UTF-8 with a
// byte order mark).
struct SheetFileMade
{
    QString path;
    int rows = 0; // the title, the headings and a row per student
    int columns = 0;
};
SheetFileMade MakeSheetFile(const Args& a, const QString& content, const QString& format);

// The figures, by group.
QList<Figure> coreFigures();
QList<Figure> windowFigures();
QList<Figure> sheetFigures();
QList<Figure> importFigures();
QList<Figure> reportFigures();
QList<Figure> serverFigures();
QList<Figure> webFigures();

} // namespace Figures
