// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-lockholder DATABASE [exclusive|write [MS]]: another computer in the middle of a long
// write. It takes the database's exclusive lock, so that nobody else can even read (or, with
// "write", the write lock of a transaction: others may still read), says "locked" on stdout, and
// keeps the lock until its stdin ends (the test lets go, or ends itself), or for MS milliseconds
// when given; then it exits.

#include "core/data/EngineFactory.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool write = argc >= 3 && std::strcmp(argv[2], "write") == 0;
    const int holdMs = argc == 4 ? std::atoi(argv[3]) : -1;
    if (argc < 2 || argc > 4 || (argc >= 3 && !write && std::strcmp(argv[2], "exclusive") != 0)
        || (argc == 4 && holdMs <= 0)) {
        std::fprintf(stderr, "usage: veltrane-lockholder DATABASE [exclusive|write [MS]]\n");
        return 2;
    }
    std::unique_ptr<Engine> engine;
    try {
        engine = openEngine(DatabaseLocation::fromText(QString::fromLocal8Bit(argv[1])));
        if (write)
            engine->beginWrite();
        else
            engine->beginExclusive(5000);
    } catch (const DbError& e) {
        std::fprintf(stderr, "veltrane-lockholder: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    if (holdMs > 0)
        QThread::msleep(holdMs);
    else
        while (std::getchar() != EOF) { }
    engine->rollback();
    return 0;
}
