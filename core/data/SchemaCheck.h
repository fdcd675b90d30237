// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"
#include "core/db/Engine.h"

#include <QStringList>

// The program's schema held against an open database, on either engine: the objects a database
// made by this version has (made once in a database in memory), and what a database lacks.
namespace Schema {

// The tables and views with their columns, as a database made from sql() has them.
const QList<Engine::ObjectInfo>& expectedObjects();

// Tables and views of the schema that the database lacks (names match without regard to
// letter case).
QStringList missingObjects(Engine& engine);
// Everything of the schema that the database lacks: objects and columns ("tblExam.Mark").
QStringList problems(Engine& engine);
// Every table, index, view and trigger that the database has more, lacks, or defines otherwise
// than a database of `version` made by this program: "多出触发器 trgEvil（表 tblExam）". A file
// with anything else could run statements of someone else's with every write of the program.
// Empty on an engine that gives no entries (a server, whose schema only its owner may change).
QStringList differences(Engine& engine, int version);
// Tests add objects of their own (a trigger that makes a write fail halfway) that the
// comparison then passes over; Clear forgets them.
void TolerateForTesting(const QString& objectName);
void ClearToleratedForTesting();

// The schema version of an open database of this program; NotOurSchema (naming what is
// missing, more or different, see differences()) when it is not one.
int versionOf(Engine& engine);
// Whether the program can work with the open database: NotOurSchema, or SchemaVersion when
// it was made by a newer program or is older and not yet upgraded.
void checkUsable(Engine& engine);

// Whether the program can start with the database at `location`, now or after the upgrade at its
// start: DbError when it cannot be opened (missing, a folder, the server refused), is not one of
// this program's (NotOurSchema) or was made by a newer program (SchemaVersion). The first-start
// window tries a location so before it keeps it.
void checkCanStartWith(const DatabaseLocation& location);

} // namespace Schema
