// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/NewDatabase.h"

#include "core/base/AtomicFile.h"
#include "core/data/EngineFactory.h"
#include "core/data/ProgramVersionRecord.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"

#include <QDir>
#include <QFileInfo>

namespace Schema {

namespace {

// `recordMaker`: the database gets this program's row in its record of programs; a copy at an
// older version gets none and keeps its source's.
void createAndFill(Engine& engine, const QString& path, int version, bool recordMaker,
                   const std::function<void(Engine&)>& fill)
{
    engine.createNew(path);
    try {
        engine.beginWrite();
        engine.executeScript(baseSql(engine.dialect()));
        applyStepsUpTo(engine, 1, version);
        if (recordMaker)
            ProgramVersionRecord::add(engine, 0, version, QDateTime::currentDateTime());
        if (fill)
            fill(engine);
        engine.giveIntendedRights();
        engine.commit();
        engine.close();
    } catch (...) {
        // On a server the rolled-back transaction took the tables with it.
        engine.close();
        throw;
    }
}

void make(const QString& location, int version, bool recordMaker, const std::function<void(Engine&)>& fill)
{
    const DatabaseLocation where = DatabaseLocation::fromText(location);
    auto engine = createEngine(where);
    if (!where.isFile()) {
        createAndFill(*engine, where.text(), version, recordMaker, fill);
        return;
    }
    // A new file is made whole under a temporary name beside it and takes its name at the end,
    // unless a file has it by then: a run killed part way leaves no file at the name, only a
    // temporary that the next run there removes.
    const QString path = QFileInfo(location).absoluteFilePath();
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw DbError(DbError::Kind::CannotOpen,
                      QStringLiteral("文件已经存在, 不会覆盖: %1").arg(QDir::toNativeSeparators(path)));
    // A new file may go into a folder that does not exist yet, as the user's data folder before
    // an installed program first ran.
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile file(path, AtomicFile::Existing::Keep);
    if (!file.open())
        throw DbError(file.diskFull() ? DbError::Kind::Full : DbError::Kind::ReadOnly, file.errorText());
    try {
        createAndFill(*engine, file.temporaryPath(), version, recordMaker, fill);
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Full || AtomicFile::folderIsFull(QFileInfo(path).absolutePath()))
            throw DbError(DbError::Kind::Full, file.failWith(e.message()));
        throw;
    }
    if (!file.commit())
        throw DbError(file.diskFull() ? DbError::Kind::Full : DbError::Kind::CannotOpen, file.errorText());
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
