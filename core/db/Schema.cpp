// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/Schema.h"

#include "core/db/DbError.h"
#include "core/db/SchemaText.h"

#include <QCryptographicHash>

#include <algorithm>
#include <tuple>

namespace Schema {

namespace {

QList<Step> stepsOf(const SchemaStepText* texts, int count)
{
    QList<Step> out;
    for (int i = 0; i < count; ++i)
        out << Step { texts[i].version, QString::fromUtf8(texts[i].name), QString::fromUtf8(texts[i].sql) };
    return out;
}

// Position i of both lists holds the same version, since steps are only ever appended to the two
// together. `generation` is a counter apart from them, so it can move on even when the lists go
// back to what they were.
struct State
{
    QList<Step> steps = stepsOf(kVeltraneSchemaSqlSteps, kVeltraneSchemaSqlStepCount);
    QList<Step> serverSteps = stepsOf(kVeltraneServerSchemaSqlSteps, kVeltraneServerSchemaSqlStepCount);
    int generation = 0;
};

// Built at the first call and shared by every function below; steps() hands out references into
// it, so a loop over them must not run across AddStepForTesting or ClearStepsForTesting.
State& state()
{
    static State s;
    return s;
}

} // namespace

QString baseSql(Engine::Dialect dialect)
{
    return QString::fromUtf8(dialect == Engine::Dialect::Postgres ? kVeltraneServerSchemaSql : kVeltraneSchemaSql);
}

const QList<Step>& steps(Engine::Dialect dialect)
{
    return dialect == Engine::Dialect::Postgres ? state().serverSteps : state().steps;
}

// Version 1 is the base schema and each step adds one: no steps give 1, three steps give 4.
int CurrentVersion()
{
    // CMake refuses to build when the server's steps are not numbered as the file's.
    return 1 + int(steps().size());
}

QString sql(Engine::Dialect dialect)
{
    QString text = baseSql(dialect);
    // The line break keeps a step's first statement off the last line of the text before it, where
    // a closing `--` comment would swallow it.
    for (const Step& s : steps(dialect))
        text += QLatin1Char('\n') + s.sql;
    return text;
}

QString serverSql()
{
    return sql(Engine::Dialect::Postgres);
}

QString serverBaseSql()
{
    return baseSql(Engine::Dialect::Postgres);
}

QList<Step> serverSteps()
{
    return steps(Engine::Dialect::Postgres);
}

void AddStepForTesting(const QString& name, const QString& sql, const QString& serverSql)
{
    // Taken before either list grows, because CurrentVersion() counts one of them: with five steps
    // the version is 6, and the new step gets 7 in both lists.
    const int version = CurrentVersion() + 1;
    state().steps << Step { version, name, sql };
    state().serverSteps << Step { version, name, serverSql.isEmpty() ? sql : serverSql };
    ++state().generation;
}

void ClearStepsForTesting()
{
    // A fresh State starts at generation 0. Carrying the old number on, plus one, keeps it from
    // returning to a value that somebody already compared against.
    const int generation = state().generation;
    state() = State();
    state().generation = generation + 1;
}

int generation()
{
    return state().generation;
}

bool StepsBuiltIn()
{
    // Comparing the count is enough, as steps are only added at the end and removed all at once.
    return state().steps.size() == kVeltraneSchemaSqlStepCount;
}

// Takes the list by value, because it lowers the names and sorts the entries in place.
QByteArray EntriesDigest(QList<Engine::SchemaEntry> entries)
{
    for (Engine::SchemaEntry& e : entries) {
        e.name = e.name.toLower();
        e.table = e.table.toLower();
    }
    // The definition is the last key, so entries that tie on everything else still get one fixed
    // order, whatever order they came in.
    std::sort(entries.begin(), entries.end(), [](const Engine::SchemaEntry& a, const Engine::SchemaEntry& b) {
        return std::tie(a.kind, a.name, a.table, a.definition) < std::tie(b.kind, b.name, b.table, b.definition);
    });
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const Engine::SchemaEntry& e : std::as_const(entries)) {
        for (const QString* part : { &e.kind, &e.name, &e.table, &e.definition }) {
            const QByteArray bytes = part->toUtf8();
            // The length goes in before each part to keep the borders apart: without it, "ab" then
            // "c" would hash the same as "a" then "bc".
            const qint64 size = bytes.size();
            hash.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
            hash.addData(bytes);
        }
    }
    return hash.result().toHex();
}

void applyStepsUpTo(Engine& engine, int fromVersion, int toVersion)
{
    for (const Step& s : steps(engine.dialect())) {
        // From 3 up to 5 this runs steps 4 and 5; with nothing in the range no step runs, yet
        // `toVersion` is still recorded.
        if (s.version > fromVersion && s.version <= toVersion)
            engine.executeScript(s.sql);
    }
    // Recorded last, so a step that throws leaves before the version changes.
    engine.setSchemaVersion(toVersion);
}

void applySteps(Engine& engine, int fromVersion)
{
    applyStepsUpTo(engine, fromVersion, CurrentVersion());
}

} // namespace Schema
