// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-bench: the benchmarks at school scale. Without arguments it makes the schools it
// needs (once, into a cache folder), runs every figure in child processes of its own and prints
// one table. "--child FIGURE ..." is one run of one figure; the driver starts those itself.
#include "bench/BenchDriver.h"
#include "bench/Figures.h"
#include "core/db/DbError.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

int runChild(int argc, char** argv)
{
    const QString name = QString::fromLocal8Bit(argv[2]);
    const Figures::Figure* figure = Figures::find(name);
    if (!figure) {
        std::fprintf(stderr, "no figure %s\n", argv[2]);
        return 2;
    }
    std::unique_ptr<QCoreApplication> app;
    if (figure->windows)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);

    Figures::Args a;
    a.binFolder = QCoreApplication::applicationDirPath();
    for (int i = 3; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]).mid(2);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == QLatin1String("database"))
            a.database = value;
        else
            a.options.insert(key, value);
    }
    // Beside the cached schools when the driver says so: copies of them stay on the same disk.
    const QString base = a.options.value(QStringLiteral("scratch"), QDir::tempPath());
    QTemporaryDir scratch(base + QStringLiteral("/run-XXXXXX"));
    if (!scratch.isValid()) {
        std::fprintf(stderr, "cannot make a scratch folder\n");
        return 1;
    }
    a.scratch = scratch.path();
    try {
        figure->run(a);
        if (!Figures::PeakReported())
            Figures::ReportPeak(Figures::OwnPeakKb());
        return 0;
    } catch (const Figures::Failure& f) {
        std::fprintf(stderr, "%s: %s\n", argv[2], qPrintable(f.what));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s: database error: %s\n", argv[2], qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[2], e.what());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return runChild(argc, argv);
    QCoreApplication app(argc, argv);
    return BenchDriver::run(QCoreApplication::arguments().mid(1));
}
