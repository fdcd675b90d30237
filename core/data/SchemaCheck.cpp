#include "core/data/SchemaCheck.h"

#include "core/data/EngineFactory.h"
#include "core/db/BusyRetry.h"
#include "core/db/DbError.h"
#include "core/db/Schema.h"
#include "core/db/sqlite/SqliteEngine.h"

#include <QHash>

namespace Schema {

namespace {

QList<Engine::ObjectInfo> objectsMadeBy(const QString& statements)
{
    auto engine = createSqliteEngine();
    engine->createNew(QStringLiteral(":memory:"));
    engine->executeScript(statements);
    return engine->schemaObjects();
}

QHash<QString, Engine::ObjectInfo> byLowerName(const QList<Engine::ObjectInfo>& objects)
{
    QHash<QString, Engine::ObjectInfo> map;
    for (const auto& o : objects)
        map.insert(o.name.toLower(), o);
    return map;
}

QStringList absent(Engine& engine, const QList<Engine::ObjectInfo>& wanted)
{
    const auto present = byLowerName(engine.schemaObjects());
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

} // namespace

const QList<Engine::ObjectInfo>& expectedObjects()
{
    static int madeAt = -1;
    static QList<Engine::ObjectInfo> objects;
    if (madeAt != generation()) {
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
        if (!it->error.isEmpty()) {
            out << QStringLiteral("%1 无法使用: %2").arg(o.name, it->error);
            continue;
        }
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

int versionOf(Engine& engine)
{
    const int version = engine.schemaVersion();
    if (version > CurrentVersion())
        return version; // a newer program's objects are not ours to judge
    // An older file lacks only what later steps add: judge it by what version 1 has.
    static const QList<Engine::ObjectInfo> base = objectsMadeBy(baseSql());
    const QStringList missing = absent(engine, base);
    if (!missing.isEmpty())
        throw notOurs(engine, missing);
    // Files made before the version was written hold 0; they are version 1.
    return qMax(version, 1);
}

void checkUsable(Engine& engine)
{
    const int version = versionOf(engine);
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
    const QStringList missing = missingObjects(engine);
    if (!missing.isEmpty())
        throw notOurs(engine, missing);
}

void checkCanStartWith(const DatabaseLocation& location)
{
    auto engine = BusyRetry::run([&] { return openEngine(location); });
    if (versionOf(*engine) > CurrentVersion())
        checkUsable(*engine);
}

} // namespace Schema
