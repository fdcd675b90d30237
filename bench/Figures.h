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
    QString database; // the cached school; figures that write work on a copy of it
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

// Adds an exam name with no marks yet to the open database and returns it, so that every mark
// a figure records is a first entry.
QString AddBenchExam();

// The figures, by group.
QList<Figure> coreFigures();
QList<Figure> windowFigures();
QList<Figure> sheetFigures();
QList<Figure> reportFigures();

} // namespace Figures
