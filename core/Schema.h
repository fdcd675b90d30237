#pragma once

#include "Engine.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Schema {

// One numbered upgrade step: the statements that bring a database from version - 1 to version
// (data/sqlite/upgrade/NNNN-name.sql, NNNN being the version, built into the program; the
// server's step of the same number is data/postgres/upgrade/NNNN-name.sql).
struct Step
{
    int version = 0;
    QString name;
    QString sql;
};

// The statements of version 1 (data/sqlite/schema.sql, or data/postgres/schema.sql for the
// server, built into the program). They never change: everything after them is a step.
QString baseSql(Engine::Dialect dialect = Engine::Dialect::Sqlite);
// Every step, in order, without gaps: the first brings version 2. Both engines have the same.
const QList<Step>& steps(Engine::Dialect dialect = Engine::Dialect::Sqlite);
// The version a database made or upgraded by this program has: 1 + the number of steps.
int CurrentVersion();
// Everything a new database runs: the base statements, then every step.
QString sql(Engine::Dialect dialect = Engine::Dialect::Sqlite);
// The same in the server's dialect: sql(Engine::Dialect::Postgres).
QString serverSql();
// Its version 1 alone, and its steps.
QString serverBaseSql();
QList<Step> serverSteps();

// Tests add a step of their own after the program's, with the next version; the other
// functions of Schema see it as one of the program's. `serverSql` is the step for the server,
// when its dialect needs other text. Clear removes them again.
void AddStepForTesting(const QString& name, const QString& sql, const QString& serverSql = {});
void ClearStepsForTesting();

// The tables and views with their columns, as a database made from sql() has them.
const QList<Engine::ObjectInfo>& expectedObjects();

// Tables and views of the schema that the database lacks (names match without regard to
// letter case).
QStringList missingObjects(Engine& engine);
// Everything of the schema that the database lacks: objects and columns ("tblExam.Mark").
QStringList problems(Engine& engine);

// The schema version of an open database of this program; NotOurSchema (naming what is
// missing) when it is not one.
int versionOf(Engine& engine);
// Whether the program can work with the open database: NotOurSchema, or SchemaVersion when
// it was made by a newer program or is older and not yet upgraded.
void checkUsable(Engine& engine);
// Runs, on the engine's open transaction, every step after `fromVersion` in the engine's
// dialect and records CurrentVersion(); DbError from the first statement that fails.
void applySteps(Engine& engine, int fromVersion);

// A new database with the schema at CurrentVersion(): a file where none exists yet, or the
// tables in an empty database on a server (DatabaseLocation::fromText(location)). `fill`, when
// given, runs in the same transaction (the first rows of a new school), so a failure anywhere
// leaves no file and no table behind. Refuses to overwrite a file or a database with tables.
void createDatabase(const QString& location, const std::function<void(Engine&)>& fill = {});
// The same at an older version of the schema (the copy of a school keeps its version): the
// base statements and the steps up to `version`.
void createDatabaseAt(const QString& location, int version, const std::function<void(Engine&)>& fill = {});

} // namespace Schema
