// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/SchemaCheck.h"

#include "core/data/BuiltSchemaDigest.h"
#include "core/data/EngineFactory.h"
#include "core/db/BusyRetry.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Schema {

namespace {

// Judges an open database by comparing it with schemas that the program's own statements make in
// an in-memory SQLite database. checkUsable() first tries the quick digest test; when that fails,
// versionOf() looks for the base objects, compares every entry through differences() and returns
// the version, which checkUsable() then holds against the current one. The schemas made for
// comparison are kept in function statics, and those that depend on generation() are made again
// when it changes.
QList<Engine::ObjectInfo> objectsMadeBy(const QString& statements)
{
    auto engine = createSqliteEngine();
    engine->createNew(QStringLiteral(":memory:"));
    engine->executeScript(statements);
    return engine->schemaObjects();
}

QHash<QString, Engine::ObjectInfo> byLowerName(const QList<Engine::ObjectInfo>& objects)
{
    // Two names that differ only in letter case share one key, and the later object replaces the
    // earlier.
    QHash<QString, Engine::ObjectInfo> map;
    for (const auto& o : objects)
        map.insert(o.name.toLower(), o);
    return map;
}

QStringList absent(Engine& engine, const QList<Engine::ObjectInfo>& wanted)
{
    const auto present = byLowerName(engine.schemaObjects());
    // Missing names keep the order and spelling of the wanted list, since they end up in messages.
    QStringList missing;
    for (const auto& o : wanted) {
        if (!present.contains(o.name.toLower()))
            missing << o.name;
    }
    return missing;
}

DbError notOurs(Engine& engine, const QStringList& missing)
{
    return DbError(DbError::Kind::NotOurSchema,
                   QStringLiteral("数据库 %1 缺少：%2").arg(engine.path(), missing.join(QStringLiteral("、"))));
}

QString kindWord(const QString& kind)
{
    if (kind == QLatin1String("table"))
        return QStringLiteral("表");
    if (kind == QLatin1String("index"))
        return QStringLiteral("索引");
    if (kind == QLatin1String("view"))
        return QStringLiteral("查询");
    if (kind == QLatin1String("trigger"))
        return QStringLiteral("触发器");
    // A kind without a word of its own is shown as the engine calls it.
    return kind;
}

QString describe(const Engine::SchemaEntry& e)
{
    QString text = kindWord(e.kind) + QLatin1Char(' ') + e.name;
    // An index idxA on table tblB reads "索引 idxA（表 tblB）"; tables and views stand without the
    // addition.
    if ((e.kind == QLatin1String("index") || e.kind == QLatin1String("trigger")) && !e.table.isEmpty())
        text += QStringLiteral("（表 %1）").arg(e.table);
    return text;
}

// The objects of a database of `version` made by this program, in the file's dialect: the
// base statements and the steps up to it, in a database in memory.
const QList<Engine::SchemaEntry>& entriesOfVersion(int version)
{
    static int madeAt = -1;
    static QHash<int, QList<Engine::SchemaEntry>> made;
    // A new generation makes every cached version stale, so all of them go at once. The returned
    // reference points into this cache: use it before asking for another version.
    if (madeAt != generation()) {
        made.clear();
        madeAt = generation();
    }
    auto it = made.find(version);
    if (it == made.end()) {
        auto engine = createSqliteEngine();
        engine->createNew(QStringLiteral(":memory:"));
        // The base statements stand for version 1 and the steps lead on from there. The result is
        // cached only after the commit, so a step that throws leaves no half-made schema behind.
        engine->beginWrite();
        engine->executeScript(baseSql());
        applyStepsUpTo(*engine, 1, version);
        engine->commit();
        it = made.insert(version, engine->schemaEntries());
    }
    return *it;
}

// An entry's place in a comparison: its kind and its name as the engine matches names.
QString keyOf(const Engine::SchemaEntry& e)
{
    // With the kind in the key, a view that has the name of an expected table does not pass for
    // it.
    return e.kind + QLatin1Char(' ') + e.name.toLower();
}

// The first few differences are enough for a refusal; check lists them all.
constexpr int kRefusalShows = 5;

} // namespace

const QList<Engine::ObjectInfo>& expectedObjects()
{
    static int madeAt = -1;
    static QList<Engine::ObjectInfo> objects;
    if (madeAt != generation()) {
        // The generation is noted only after the objects are made; if making them throws, the next
        // call tries again.
        objects = objectsMadeBy(sql());
        madeAt = generation();
    }
    return objects;
}

QStringList missingObjects(Engine& engine)
{
    return absent(engine, expectedObjects());
}

QStringList problems(Engine& engine)
{
    const auto present = byLowerName(engine.schemaObjects());
    QStringList out;
    for (const auto& o : expectedObjects()) {
        const auto it = present.constFind(o.name.toLower());
        if (it == present.cend()) {
            out << QStringLiteral("缺少%1 %2").arg(o.isView ? QStringLiteral("查询") : QStringLiteral("表"), o.name);
            continue;
        }
        if (it->isView != o.isView)
            out << QStringLiteral("%1 应该是%2").arg(o.name, o.isView ? QStringLiteral("查询") : QStringLiteral("表"));
        // An object that cannot be used is reported once, with the engine's error, instead of once
        // more for each of its columns.
        if (!it->error.isEmpty()) {
            out << QStringLiteral("%1 无法使用: %2").arg(o.name, it->error);
            continue;
        }
        // Only columns the schema wants are looked for; additional ones in the database are not
        // reported.
        for (const QString& c : o.columns) {
            bool found = false;
            for (const QString& have : it->columns)
                found = found || have.compare(c, Qt::CaseInsensitive) == 0;
            if (!found)
                out << QStringLiteral("缺少列 %1.%2").arg(o.name, c);
        }
    }
    return out;
}

QSet<QString>& tolerated()
{
    // Handed out by reference, so the test functions and the comparisons work on the same set.
    static QSet<QString> names;
    return names;
}

namespace {

// The usual open: a file of this program's version whose objects are exactly the ones the build
// made (one read of its schema and one digest, where the full comparison makes the whole schema
// in memory). Anything else is compared in full, which names what differs.
bool isBuiltSchema(Engine& engine, int version)
{
    // The cheap tests stand first, so the schema is read and digested only when all of them hold.
    // A tolerated name turns the shortcut off.
    return version == kBuiltSchemaVersion && version == CurrentVersion() && StepsBuiltIn()
        && engine.dialect() == Engine::Dialect::Sqlite && tolerated().isEmpty()
        && EntriesDigest(engine.schemaEntries()) == kBuiltSchemaDigest;
}

} // namespace

QStringList differences(Engine& engine, int version)
{
    const QList<Engine::SchemaEntry> present = engine.schemaEntries();
    // An empty list here means that nothing was compared, not that the schema matches. versionOf()
    // therefore looks for the base objects before it calls this.
    if (present.isEmpty() || engine.dialect() != Engine::Dialect::Sqlite)
        return {};
    // Version 0 is compared as version 1, and one above the current as the current.
    const QList<Engine::SchemaEntry>& expected = entriesOfVersion(std::clamp(version, 1, CurrentVersion()));
    QHash<QString, Engine::SchemaEntry> wanted;
    for (const auto& e : expected)
        wanted.insert(keyOf(e), e);
    QStringList out;
    QSet<QString> seen;
    for (const auto& e : present) {
        // Noted before the tolerated names are skipped, so that a tolerated object of the schema
        // is not then reported as lacking.
        seen.insert(keyOf(e));
        if (tolerated().contains(e.name.toLower()))
            continue;
        // A view in place of an expected table gives two differences: the view is one too many,
        // and the table is lacking.
        const auto it = wanted.constFind(keyOf(e));
        if (it == wanted.cend())
            out << QStringLiteral("多出%1").arg(describe(e));
        else if (it->definition != e.definition || it->table.compare(e.table, Qt::CaseInsensitive) != 0)
            out << QStringLiteral("%1 与本程序版本 %2 的定义不同").arg(describe(e)).arg(version);
    }
    for (const auto& e : expected) {
        if (!seen.contains(keyOf(e)))
            out << QStringLiteral("缺少%1").arg(describe(e));
    }
    return out;
}

void TolerateForTesting(const QString& objectName)
{
    // The name counts without its kind, and in lower case because differences() looks it up so.
    tolerated().insert(objectName.toLower());
}

void ClearToleratedForTesting()
{
    tolerated().clear();
}

int versionOf(Engine& engine)
{
    const int version = engine.schemaVersion();
    if (isBuiltSchema(engine, version))
        return version;
    if (version > CurrentVersion())
        return version; // a newer program's objects are not ours to judge
    // An older file lacks only what later steps add: judge it by what version 1 has.
    static const QList<Engine::ObjectInfo> base = objectsMadeBy(baseSql());
    // Tested ahead of the full comparison, so a file of another program is refused with the names
    // it lacks. On an engine other than SQLite this is the only test made here, as differences()
    // returns nothing for it.
    const QStringList missing = absent(engine, base);
    if (!missing.isEmpty())
        throw notOurs(engine, missing);
    // Files made before the version was written hold 0; they are version 1.
    const int found = qMax(version, 1);
    if (const QStringList other = differences(engine, found); !other.isEmpty()) {
        // With 8 differences, five are named and the text ends with "……还有 3 处".
        QStringList shown = other.mid(0, kRefusalShows);
        if (other.size() > kRefusalShows)
            shown << QStringLiteral("……还有 %1 处").arg(other.size() - kRefusalShows);
        throw DbError(DbError::Kind::NotOurSchema,
                      QStringLiteral("数据库 %1 的结构和本程序的不一样，不能使用：%2")
                          .arg(engine.path(), shown.join(QStringLiteral("；"))));
    }
    return found;
}

void checkUsable(Engine& engine)
{
    if (isBuiltSchema(engine, engine.schemaVersion()))
        return;
    const int version = versionOf(engine);
    // versionOf() returns a newer version without judging its objects, so it has to be refused
    // here.
    if (version > CurrentVersion())
        throw DbError(DbError::Kind::SchemaVersion,
                      QStringLiteral("这个数据库由较新版本的程序建立（数据库版本 %1），本程序只认识到版本 %2。"
                                     "请更新本程序后再打开它。")
                          .arg(version)
                          .arg(CurrentVersion()));
    if (version < CurrentVersion())
        throw DbError(DbError::Kind::SchemaVersion,
                      QStringLiteral("这个数据库是旧版本（数据库版本 %1），需要先升级到版本 %2 才能使用。"
                                     "重新启动本程序即可升级（升级前会自动备份），"
                                     "也可以运行 veltrane-admin upgrade 升级。")
                          .arg(version)
                          .arg(CurrentVersion()));
    // Only the current version gets this far. Where differences() compares nothing, versionOf()
    // has looked for the base objects alone; this finds what the later steps should have added.
    const QStringList missing = missingObjects(engine);
    if (!missing.isEmpty())
        throw notOurs(engine, missing);
}

void checkCanStartWith(const DatabaseLocation& location)
{
    // Opening is tried again while the file is busy, so a short lock does not count as a failure.
    auto engine = BusyRetry::run([&] { return openEngine(location); });
    // A file that is not of this program already throws in versionOf(). An older one passes, since
    // the upgrade at the start can still bring it up; for a newer one checkUsable() throws the
    // error with its message.
    if (versionOf(*engine) > CurrentVersion())
        checkUsable(*engine);
}

} // namespace Schema
