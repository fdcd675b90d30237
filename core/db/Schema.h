// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <QString>
#include <QStringList>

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

// Runs, on the engine's open transaction, every step after `fromVersion` in the engine's
// dialect and records CurrentVersion(); DbError from the first statement that fails.
void applySteps(Engine& engine, int fromVersion);
// The same up to `toVersion` only (a copy of a school keeps its version).
void applyStepsUpTo(Engine& engine, int fromVersion, int toVersion);

// Moves with every AddStepForTesting and ClearStepsForTesting: what is made from the steps is made
// again when it differs.
int generation();
// Whether the steps are the program's own, none added for a test.
bool StepsBuiltIn();
// A digest of a file's schema as SchemaCheck compares it: each entry's kind, name and table (in
// any case) and definition, in any order. Two files with the same digest differ in nothing that
// comparison would name.
QByteArray EntriesDigest(QList<Engine::SchemaEntry> entries);

} // namespace Schema
