#pragma once

#include "Engine.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Schema {

// The statements that create every table, index and saved query of a database of this
// program (data/schema.sql, built into the program).
QString sql();
// The same schema in the server's dialect (data/postgres/schema.sql).
QString serverSql();

// The tables and views with their columns, as a database made from sql() has them.
const QList<Engine::ObjectInfo>& expectedObjects();

// Tables and views of the schema that the database lacks (names match without regard to
// letter case).
QStringList missingObjects(Engine& engine);
// Everything of the schema that the database lacks: objects and columns ("tblExam.Mark").
QStringList problems(Engine& engine);

// A new database file with the schema. `fill`, when given, runs in the same transaction (the
// first rows of a new school), so a failure anywhere leaves no file behind. Refuses to
// overwrite an existing file.
void createDatabase(const QString& path, const std::function<void(Engine&)>& fill = {});

} // namespace Schema
