// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/Figures.h"

#include "bench/ChildProcess.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdio>

namespace Figures {

int Args::number(const QString& name, int fallback) const
{
    bool ok = false;
    const int n = option(name).toInt(&ok);
    // A missing option reads as an empty string, which toInt rejects, so absent and malformed
    // values such as "1k" both give the fallback, while "0" is kept.
    return ok ? n : fallback;
}

const QList<Figure>& all()
{
    // Built on the first call and kept until exit, because find() hands out pointers into it.
    static const QList<Figure> list = coreFigures() + windowFigures() + sheetFigures() + importFigures()
        + reportFigures() + serverFigures() + webFigures();
    return list;
}

const Figure* find(const QString& name)
{
    for (const Figure& f : all())
        if (f.name == name)
            return &f;
    return nullptr;
}

QList<double> SqliteShellTimings(const QString& file, const QByteArray& script)
{
    // The appended command runs while sqlite3 is still alive, and $PPID in it is sqlite3 itself,
    // so the peak covers the whole script.
    const ChildProcess::Result r = ChildProcess::run(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), file }, {},
                                                     script + "\n.shell grep VmHWM /proc/$PPID/status\n");
    if (!r.started)
        Fail(QStringLiteral("the sqlite3 shell is missing (scripts/bootstrap.sh installs it): %1").arg(r.error));
    if (!r.ok())
        Fail(QStringLiteral("sqlite3 failed (%1): %2").arg(r.ending(), QString::fromUtf8(r.err)));
    static const QRegularExpression timing(QStringLiteral("Run Time: real ([0-9.]+)"));
    QList<double> ms;
    // A line with "real 0.012" gives 12 ms; statements run before the script's ".timer on" print
    // no line and are not counted.
    for (auto it = timing.globalMatch(QString::fromUtf8(r.out)); it.hasNext();)
        ms << it.next().captured(1).toDouble() * 1000;
    ReportPeak(PeakKbOf(r.out));
    return ms;
}

void Report(const QString& key, double ms)
{
    std::printf("value %s %.6f\n", qPrintable(key), ms);
    std::fflush(stdout);
}

namespace {
bool peakReported = false;
}

void ReportPeak(long kb)
{
    // Never cleared, so it holds for one figure per process.
    peakReported = true;
    std::printf("peak %ld\n", kb);
    std::fflush(stdout);
}

bool PeakReported()
{
    return peakReported;
}

long PeakKbOf(const QByteArray& status)
{
    static const QRegularExpression hwm(QStringLiteral("VmHWM:\\s*([0-9]+) kB"));
    const auto m = hwm.match(QString::fromLatin1(status));
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

long OwnPeakKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    return f.open(QIODevice::ReadOnly) ? PeakKbOf(f.readAll()) : 0;
}

double Ms(const QElapsedTimer& t)
{
    // Nanoseconds keep the fraction that whole milliseconds would lose: 1,500,000 ns gives 1.5.
    return double(t.nsecsElapsed()) / 1e6;
}

double Timed(const QString& key, const std::function<void()>& work)
{
    QElapsedTimer t;
    t.start();
    work();
    // Read before Report, so printing is not timed; if work throws, no value is printed.
    const double ms = Ms(t);
    Report(key, ms);
    return ms;
}

void Fail(const QString& what)
{
    throw Failure { what };
}

} // namespace Figures
