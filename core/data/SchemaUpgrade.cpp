// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/SchemaUpgrade.h"

#include "core/base/AtomicFile.h"
#include "core/data/EngineFactory.h"
#include "core/data/ProgramVersionRecord.h"
#include "core/data/SchemaCheck.h"
#include "core/db/BusyRetry.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace SchemaUpgrade {

namespace {

// Upgrades an older database in place. run() opens it, checks that it can be written, takes it
// exclusively, copies it and only then changes the schema, so a refusal comes before anything has
// been altered. The exclusive transaction stays open from before the copy until the commit, which
// keeps the copy and the starting point of the steps the same. GiveIntendedRights() is a separate
// path that repairs rights alone, in its own write transaction.
QString versions(int from, int to)
{
    return QStringLiteral("版本 %1 → %2").arg(from).arg(to);
}

// The same failure with what it meant for the upgrade, for the user.
DbError refused(const DbError& e, const QString& why)
{
    // Kind and statement are kept, so a caller that branches on the kind still can; only the
    // message gains a prefix.
    return DbError(e.kind(), why + e.message(), 0, e.statement());
}

} // namespace

QString BackupName(const QString& databaseFile, int version, const QDateTime& when)
{
    return databaseFile
        + QStringLiteral(".v%1-%2.bak").arg(version).arg(when.toString(QStringLiteral("yyyyMMddHHmmss")));
}

UpgradeReport run(const DatabaseLocation& location, const QDateTime& now)
{
    UpgradeReport report;
    // The version is read inside the retried work, so a Busy answer to either the opening or the
    // reading starts again with a new engine.
    auto engine = BusyRetry::run([&] {
        auto opened = openEngine(location);
        report.fromVersion = Schema::versionOf(*opened);
        return opened;
    });
    // Equal versions make upgraded() false; toVersion moves on only after the commit.
    report.toVersion = report.fromVersion;
    const int current = Schema::CurrentVersion();
    if (report.fromVersion == current)
        return report;
    // Control must not come back from this call: everything below takes fromVersion to be lower
    // than current.
    if (report.fromVersion > current)
        Schema::checkUsable(*engine); // says that it is newer

    const QString upgrade = QStringLiteral("数据库需要升级（%1），").arg(versions(report.fromVersion, current));
    try {
        engine->checkWritable();
    } catch (const DbError& e) {
        throw refused(e, upgrade + QStringLiteral("但不能写入，无法升级：\n"));
    }
    try {
        engine->beginExclusive(kExclusiveWaitMs);
    } catch (const DbError& e) {
        // Only Busy gets the advice to close the program elsewhere; other kinds go up with their
        // own message.
        if (e.kind() != DbError::Kind::Busy)
            throw;
        throw DbError(DbError::Kind::Busy,
                      upgrade + QStringLiteral("升级时不能有其他电脑在使用它。请在其他电脑都关闭本程序后再打开。"));
    }
    const QString copy = BackupName(location.backupBase(), report.fromVersion, now);
    // What an upgrade killed part way left of its copy goes now.
    report.removedStale = AtomicFile::removeStale(QFileInfo(copy).absolutePath(), QStringLiteral("*.bak"));
    try {
        engine->backupTo(copy);
    } catch (const DbError& e) {
        // No step has run yet; the rollback gives up the exclusive hold.
        engine->rollback();
        throw refused(e, upgrade + QStringLiteral("但升级前的备份没有成功，数据库没有改动：\n"));
    }
    try {
        Schema::applySteps(*engine, report.fromVersion);
        ProgramVersionRecord::add(*engine, report.fromVersion, current, now);
        engine->giveIntendedRights();
        const QStringList missing = Schema::missingObjects(*engine);
        // Checked before the commit, so a schema that still lacks an object is rolled back
        // together with its steps and version record.
        if (!missing.isEmpty())
            throw DbError(DbError::Kind::Other,
                          QStringLiteral("升级后仍缺少：%1").arg(missing.join(QStringLiteral("、"))));
        engine->commit();
    } catch (const DbError& e) {
        engine->rollback();
        engine->close();
        // The copy goes only after the rollback, when the old state no longer depends on it.
        QFile::remove(copy);
        throw refused(e, upgrade + QStringLiteral("但升级没有成功，数据库没有改动：\n"));
    }
    report.toVersion = current;
    report.backupPath = QDir::toNativeSeparators(copy);
    return report;
}

QString describe(const UpgradeReport& report)
{
    if (!report.upgraded())
        return QStringLiteral("数据库已经是最新版本（版本 %1），不需要升级。").arg(report.toVersion);
    QString text = QStringLiteral("数据库已从版本 %1 升级到版本 %2。\n升级前的数据库已备份为：\n%3")
                       .arg(report.fromVersion)
                       .arg(report.toVersion)
                       .arg(report.backupPath);
    if (const QString removed = AtomicFile::describeRemoved(report.removedStale); !removed.isEmpty())
        text += QLatin1Char('\n') + removed;
    return text;
}

QStringList GiveIntendedRights(const DatabaseLocation& location)
{
    auto engine = openEngine(location);
    // Read before the change, because the caller is told what differed, not what holds afterwards.
    const QStringList differing = engine->rightsProblems();
    if (differing.isEmpty())
        return {};
    engine->beginWrite();
    try {
        engine->giveIntendedRights();
        engine->commit();
    } catch (...) {
        engine->rollback();
        throw;
    }
    return differing;
}

} // namespace SchemaUpgrade
