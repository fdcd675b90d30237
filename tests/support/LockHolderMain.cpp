// veltrane-lockholder DATABASE: another computer in the middle of a long write. It takes the
// database's exclusive lock, so that nobody else can even read, says "locked" on stdout, and
// keeps the lock until its stdin ends (the test lets go, or ends itself); then it exits.

#include "DbError.h"
#include "Engine.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: veltrane-lockholder DATABASE\n");
        return 2;
    }
    std::unique_ptr<Engine> engine = createSqliteEngine();
    try {
        engine->open(QString::fromLocal8Bit(argv[1]));
        engine->execute(QStringLiteral("BEGIN EXCLUSIVE"), {});
    } catch (const DbError& e) {
        std::fprintf(stderr, "veltrane-lockholder: %s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) { }
    engine->rollback();
    return 0;
}
