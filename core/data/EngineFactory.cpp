// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/EngineFactory.h"

#include "core/db/DbError.h"
#include "core/db/postgres/PostgresEngine.h"
#include "core/db/sqlite/SqliteEngine.h"

std::unique_ptr<Engine> createEngine(const DatabaseLocation& location)
{
    if (location.isEmpty())
        throw DbError(DbError::Kind::NotConnected, QStringLiteral("没有指定数据库的位置。"));
    // A location with a problem is refused with its own explanation, before an engine is made for
    // it.
    if (!location.problem().isEmpty())
        throw DbError(DbError::Kind::CannotOpen, location.problem());
    return location.isServer() ? createPostgresEngine() : createSqliteEngine();
}

std::unique_ptr<Engine> openEngine(const DatabaseLocation& location, Engine::OpenMode mode)
{
    auto engine = createEngine(location);
    // If this throws, the engine is destroyed on the way out, so a caller gets an opened engine or
    // an exception.
    engine->open(location.text(), mode);
    return engine;
}
