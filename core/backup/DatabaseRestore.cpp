// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/backup/DatabaseRestore.h"

#include "core/base/AtomicFile.h"
#include "core/data/EngineFactory.h"
#include "core/data/SchemaCheck.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace DatabaseRestore {

namespace {

// Checks a backup, puts its contents in the place of a database and upgrades them when they are
// older. For a file, the backup is opened and checked before the target is replaced, the old
// database is kept under the aside name, and the upgrade comes last. A server's database takes its
// own path, where the dump is read in first and its version can be checked only afterwards. Run
// collects what happened in a Report, which Describe turns into text for the user. Refusals leave
// as DbError.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

// Only a newer version is refused; an equal or older one passes, and the callers upgrade the older
// one later. `refused` is the start of the message and names the backup.
void checkVersion(int version, const QString& refused)
{
    if (version > Schema::CurrentVersion())
        throw DbError(DbError::Kind::SchemaVersion,
                      refused
                          + QStringLiteral("它由较新版本的程序建立（版本 %1，本程序是版本 %2），请先更新程序。")
                                .arg(version)
                                .arg(Schema::CurrentVersion()));
}

QString refusedText(const QString& file)
{
    return QStringLiteral("备份文件 %1 不能用来恢复：").arg(shown(file));
}

// The backup opened, as a database of this program that can take the database's place; its
// version through `version`.
std::unique_ptr<Engine> openBackup(const QString& file, int* version)
{
    const QString refused = refusedText(file);
    std::unique_ptr<Engine> backup;
    QString damage;
    try {
        backup = openEngine(DatabaseLocation::fromText(file));
        damage = backup->integrityCheck();
    } catch (const DbError& e) {
        // Not a database at all, or one whose pages cannot even be read.
        throw DbError(DbError::Kind::NotADatabase,
                      refused + QStringLiteral("它已经损坏，或者不是数据库文件。\n") + e.message(), e.engineCode());
    }
    // integrityCheck reports damage as text, so an empty result means that it found none.
    if (!damage.isEmpty())
        throw DbError(DbError::Kind::NotADatabase, refused + QStringLiteral("它已经损坏。\n") + damage);
    try {
        *version = Schema::versionOf(*backup);
    } catch (const DbError& e) {
        // The kind of the error is kept here; only the name of the backup is put in front.
        throw DbError(e.kind(), refused + e.message(), e.engineCode());
    }
    checkVersion(*version, refused);
    return backup;
}

DbError inUse(const QString& target, const DbError& e)
{
    return DbError(
        DbError::Kind::Busy,
        QStringLiteral("数据库 %1 正在被其他电脑使用，没有恢复，也没有改动它。请在其他电脑都关闭本程序后再恢复。")
            .arg(shown(target)),
        e.engineCode());
}

} // namespace

QString AsideName(const QString& databaseFile, const QDateTime& when)
{
    return databaseFile + QStringLiteral(".replaced-") + when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

namespace {

// A server's backup read into a new, empty database of the server; upgraded when older, with the
// rights the program means its roles to have.
Report runOnServer(const QString& backupFile, const DatabaseLocation& database, const QDateTime& now)
{
    Report report;
    // This engine is a temporary that closes at the end of the statement; the restored database is
    // then read through a newly opened one.
    openEngine(database)->restoreDump(backupFile);
    const std::unique_ptr<Engine> restored = openEngine(database);
    report.backupVersion = restored->schemaVersion();
    // The data is already in the server's database at this point, so the refusal also says where
    // it went.
    checkVersion(report.backupVersion,
                 refusedText(backupFile) + QStringLiteral("（它已恢复到 %1）").arg(database.displayText()));
    if (report.backupVersion < Schema::CurrentVersion())
        report.upgrade = SchemaUpgrade::run(database, now);
    // Runs with or without an upgrade, but after it, so the rights are set on the final schema.
    report.rightsGiven = SchemaUpgrade::GiveIntendedRights(database);
    return report;
}

} // namespace

Report Run(const QString& backupFile, const DatabaseLocation& database, const QDateTime& now)
{
    if (!QFileInfo(backupFile).isFile())
        throw DbError(DbError::Kind::CannotOpen, QStringLiteral("备份文件不存在：%1").arg(shown(backupFile)));
    if (database.isServer())
        return runOnServer(backupFile, database, now);
    const QString target = database.filePath();
    // Canonical paths see through symbolic links. A target that does not exist has an empty one,
    // which cannot equal that of the existing backup.
    if (QFileInfo(backupFile).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        throw DbError(DbError::Kind::Other, QStringLiteral("备份文件就是要恢复的数据库本身。"));

    Report report;
    // Stays open until Run returns, because two of the branches below copy from it.
    const std::unique_ptr<Engine> backup = openBackup(backupFile, &report.backupVersion);
    report.removedStale = AtomicFile::removeStaleOf(target)
        + AtomicFile::removeStale(QFileInfo(target).absolutePath(),
                                  QFileInfo(target).fileName() + QStringLiteral(".replaced-*"));

    if (!QFileInfo::exists(target)) {
        // Nothing to replace: a checked copy made where the database goes.
        backup->backupTo(target);
    } else {
        // Stays null in one case only: the target exists but is no database. That selects the
        // rename branch below; a busy file or another error ends the restore here.
        std::unique_ptr<Engine> current;
        try {
            current = openEngine(database);
        } catch (const DbError& e) {
            if (e.kind() == DbError::Kind::Busy)
                throw inUse(target, e);
            if (e.kind() != DbError::Kind::NotADatabase)
                throw;
        }
        report.aside = AsideName(target, now);
        if (current) {
            try {
                // The engine keeps the old contents under the aside name and brings in the backup.
                // Busy can still arise here although opening worked, since this step needs the
                // database to itself.
                current->restoreFrom(backupFile, report.aside, kExclusiveWaitMs);
            } catch (const DbError& e) {
                if (e.kind() != DbError::Kind::Busy)
                    throw;
                throw DbError(
                    DbError::Kind::Busy,
                    QStringLiteral(
                        "数据库 %1 正在被其他电脑使用，没有恢复，也没有改动它。请在其他电脑都关闭本程序后再恢复。")
                        .arg(shown(target)),
                    e.engineCode());
            }
        } else {
            // No program can be working with a file that is no database: it is kept by name.
            if (!QFile::rename(target, report.aside))
                throw DbError(DbError::Kind::ReadOnly,
                              QStringLiteral("无法把损坏的数据库文件 %1 改名保存。").arg(shown(target)));
            try {
                backup->backupTo(target);
            } catch (...) {
                // QFile::rename does not replace an existing file, so giving the damaged file its
                // name back relies on the failed copy having left nothing at the target.
                QFile::rename(report.aside, target);
                throw;
            }
        }
    }
    // backupVersion keeps the backup's own version even after the upgrade, whose result goes into
    // its own field.
    if (report.backupVersion < Schema::CurrentVersion())
        report.upgrade = SchemaUpgrade::run(database, now);
    return report;
}

// The first sentence is always there and each further line only when its part of the report holds
// something. A server's report has no aside file, and a file's has no rights.
QString Describe(const Report& report, const QString& backupFile, const DatabaseLocation& database)
{
    QString text = QStringLiteral("已用备份 %1 恢复数据库 %2。").arg(shown(backupFile), database.displayText());
    if (!report.aside.isEmpty())
        text += QStringLiteral("\n原来的数据库保存为：%1").arg(shown(report.aside));
    if (report.upgrade.upgraded())
        text += QStringLiteral("\n") + SchemaUpgrade::describe(report.upgrade);
    if (!report.rightsGiven.isEmpty())
        text += QStringLiteral("\n各角色的权限已改为本程序应有的（原来：%1）。")
                    .arg(report.rightsGiven.join(QStringLiteral("；")));
    if (const QString removed = AtomicFile::describeRemoved(report.removedStale); !removed.isEmpty())
        text += QLatin1Char('\n') + removed;
    return text;
}

} // namespace DatabaseRestore
