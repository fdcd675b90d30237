#include "core/data/NewDatabase.h"

#include "core/data/EngineFactory.h"
#include "core/data/ProgramVersionRecord.h"
#include "core/db/Schema.h"

#include <QFile>

namespace Schema {

namespace {

// `recordMaker`: the database gets this program's row in its record of programs; a copy at an
// older version gets none and keeps its source's.
void make(const QString& location, int version, bool recordMaker, const std::function<void(Engine&)>& fill)
{
    const DatabaseLocation where = DatabaseLocation::fromText(location);
    auto engine = createEngine(where);
    engine->createNew(where.isFile() ? location : where.text());
    try {
        engine->beginWrite();
        engine->executeScript(baseSql(engine->dialect()));
        applyStepsUpTo(*engine, 1, version);
        if (recordMaker)
            ProgramVersionRecord::add(*engine, 0, version, QDateTime::currentDateTime());
        if (fill)
            fill(*engine);
        engine->commit();
        engine->close();
    } catch (...) {
        // On a server the rolled-back transaction took the tables with it.
        engine->close();
        if (where.isFile()) {
            QFile::remove(location);
            QFile::remove(location + QStringLiteral("-journal"));
        }
        throw;
    }
}

} // namespace

void createDatabase(const QString& location, const std::function<void(Engine&)>& fill)
{
    make(location, CurrentVersion(), true, fill);
}

void createDatabaseAt(const QString& location, int version, const std::function<void(Engine&)>& fill)
{
    make(location, version, false, fill);
}

} // namespace Schema
