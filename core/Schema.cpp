/*
 * Keeps the schema as a version 1 script plus numbered steps for each dialect, and uses them to
 * create databases, to upgrade them and to judge whether an open one can be used. What a database
 * must contain is not listed by hand: the SQLite scripts are run in an in-memory engine and the
 * objects they make are read back. checkUsable rests on versionOf, which looks for the version 1
 * objects before it believes the stored number. The steps and the list of expected objects share
 * one State for the whole process.
 */
#include "Schema.h"

#include "DbError.h"
#include "SchemaText.h"

#include <QFile>
#include <QHash>

#include <optional>

namespace Schema {

namespace {

QList<Step> stepsOf(const SchemaStepText* texts, int count)
{
    QList<Step> out;
    for (int i = 0; i < count; ++i)
        out << Step { texts[i].version, QString::fromUtf8(texts[i].name), QString::fromUtf8(texts[i].sql) };
    return out;
}

struct State
{
    QList<Step> steps = stepsOf(kVeltraneSchemaSqlSteps, kVeltraneSchemaSqlStepCount);
    QList<Step> serverSteps = stepsOf(kVeltraneServerSchemaSqlSteps, kVeltraneServerSchemaSqlStepCount);
    std::optional<QList<Engine::ObjectInfo>> objects; // made from sql() when first asked for
};

State& state()
{
    static State s;
    return s;
}

QList<Engine::ObjectInfo> objectsMadeBy(const QString& statements)
{
    auto engine = createSqliteEngine();
    engine->createNew(QStringLiteral(":memory:"));
    engine->executeScript(statements);
    return engine->schemaObjects();
}

// The keys are lower-cased so that lookups ignore letter case. Of two names that differ only in
// case, the later one stays.
QHash<QString, Engine::ObjectInfo> byLowerName(const QList<Engine::ObjectInfo>& objects)
{
    QHash<QString, Engine::ObjectInfo> map;
    for (const auto& o : objects)
        map.insert(o.name.toLower(), o);
    return map;
}

// Compares names alone: a view in place of a table, or a table that lacks columns, still counts as
// present. problems() looks at those.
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

// Every step after `fromVersion` up to `toVersion`, and that version recorded.
void applyStepsUpTo(Engine& engine, int fromVersion, int toVersion)
{
    for (const Step& s : steps(engine.dialect())) {
        // Going from 1 to 3 runs steps 2 and 3 and passes over 4.
        if (s.version > fromVersion && s.version <= toVersion)
            engine.executeScript(s.sql);
    }
    // Recorded after the steps, so a step that throws never leaves the new number behind.
    engine.setSchemaVersion(toVersion);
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

// The base script is version 1, so three steps give version 4 and no steps give 1.
int CurrentVersion()
{
    // CMake refuses to build when the server's steps are not numbered as the file's.
    return 1 + int(steps().size());
}

QString sql(Engine::Dialect dialect)
{
    QString text = baseSql(dialect);
    // The line break keeps a step from running on from the last line of the text before it, which
    // could be a "--" comment.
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
    // Taken before either list grows: CurrentVersion() counts the SQLite steps, so asking again
    // for the server's step would give a number one too high.
    const int version = CurrentVersion() + 1;
    state().steps << Step { version, name, sql };
    state().serverSteps << Step { version, name, serverSql.isEmpty() ? sql : serverSql };
    // The cached objects came from the shorter list of steps; the next expectedObjects() makes
    // them again.
    state().objects.reset();
}

void ClearStepsForTesting()
{
    state() = State();
}

// Made from the SQLite text even when a server is being checked, so both schemas must use the same
// object and column names, apart from letter case. The reference is good until a step is added or
// cleared, as both destroy the list.
const QList<Engine::ObjectInfo>& expectedObjects()
{
    State& s = state();
    if (!s.objects)
        s.objects = objectsMadeBy(sql());
    return *s.objects;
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
        // A missing object is reported once, without naming its columns one by one.
        if (it == present.cend()) {
            out << QStringLiteral("缺少%1 %2").arg(o.isView ? QStringLiteral("查询") : QStringLiteral("表"), o.name);
            continue;
        }
        if (it->isView != o.isView)
            out << QStringLiteral("%1 应该是%2").arg(o.name, o.isView ? QStringLiteral("查询") : QStringLiteral("表"));
        // The columns are not compared for an object that reports an error, so one broken view
        // does not also yield a list of missing columns.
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
    // A stored 0 or 1 proves nothing by itself, as a foreign database can hold it too; the version
    // 1 objects decide.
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
    // Reached only when the version equals CurrentVersion(), so the objects of the later steps can
    // be demanded too. versionOf looked for those of version 1 alone.
    const QStringList missing = missingObjects(engine);
    if (!missing.isEmpty())
        throw notOurs(engine, missing);
}

void applySteps(Engine& engine, int fromVersion)
{
    applyStepsUpTo(engine, fromVersion, CurrentVersion());
}

void createDatabase(const QString& location, const std::function<void(Engine&)>& fill)
{
    createDatabaseAt(location, CurrentVersion(), fill);
}

void createDatabaseAt(const QString& location, int version, const std::function<void(Engine&)>& fill)
{
    const DatabaseLocation where = DatabaseLocation::fromText(location);
    auto engine = createEngine(where);
    engine->createNew(where.isFile() ? location : where.text());
    // createNew stays outside the try: when it refuses because the file already exists, the catch
    // below must not delete that file.
    try {
        engine->beginWrite();
        engine->executeScript(baseSql(engine->dialect()));
        // The base script has just made version 1, so the steps start at 2. For version 1 no step
        // runs, but the number is still recorded.
        applyStepsUpTo(*engine, 1, version);
        if (fill)
            fill(*engine);
        engine->commit();
        engine->close();
    } catch (...) {
        // On a server the rolled-back transaction took the tables with it.
        engine->close();
        // The engine is closed by now, which matters on Windows, where an open file usually cannot
        // be deleted.
        if (where.isFile()) {
            QFile::remove(location);
            QFile::remove(location + QStringLiteral("-journal"));
        }
        throw;
    }
}

} // namespace Schema
