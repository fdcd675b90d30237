#include "Schema.h"

#include "DbError.h"

#include <QFile>
#include <QHash>

extern const char* const kVeltraneSchemaSql; // generated from data/schema.sql
extern const char* const kVeltraneServerSchemaSql; // generated from data/postgres/schema.sql

namespace Schema {

QString sql()
{
    return QString::fromUtf8(kVeltraneSchemaSql);
}

QString serverSql()
{
    return QString::fromUtf8(kVeltraneServerSchemaSql);
}

const QList<Engine::ObjectInfo>& expectedObjects()
{
    static const QList<Engine::ObjectInfo> objects = [] {
        auto engine = createSqliteEngine();
        engine->createNew(QStringLiteral(":memory:"));
        engine->executeScript(sql());
        return engine->schemaObjects();
    }();
    return objects;
}

static QHash<QString, Engine::ObjectInfo> byLowerName(const QList<Engine::ObjectInfo>& objects)
{
    QHash<QString, Engine::ObjectInfo> map;
    for (const auto& o : objects)
        map.insert(o.name.toLower(), o);
    return map;
}

QStringList missingObjects(Engine& engine)
{
    const auto present = byLowerName(engine.schemaObjects());
    QStringList missing;
    for (const auto& o : expectedObjects()) {
        if (!present.contains(o.name.toLower()))
            missing << o.name;
    }
    return missing;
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

void createDatabase(const QString& path, const std::function<void(Engine&)>& fill)
{
    auto engine = createSqliteEngine();
    engine->createNew(path);
    try {
        engine->beginWrite();
        engine->executeScript(sql());
        if (fill)
            fill(*engine);
        engine->commit();
        engine->close();
    } catch (...) {
        engine->close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
}

} // namespace Schema
