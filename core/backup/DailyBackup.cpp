// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/backup/DailyBackup.h"

#include "core/base/AtomicFile.h"
#include "core/data/Database.h"
#include "core/db/DbError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace DailyBackup {

namespace {

const QString kSuffix = QStringLiteral("自动备份.mdb");

// The day's backups of this database, and the copies of this kind that a computer left
// unfinished (it stopped while it wrote).
QRegularExpression ours(const QString& databaseFile, const QString& tail)
{
    return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(QFileInfo(databaseFile).fileName())
                              + QStringLiteral("\\d{8}") + QRegularExpression::escape(kSuffix) + tail
                              + QStringLiteral("$"));
}

// Past the last kKept backups; and what a stopped copy left, once it is a day old.
QStringList prune(const QString& databaseFile, const QDir& folder)
{
    QStringList removed;
    const QRegularExpression backup = ours(databaseFile, {});
    QStringList backups = folder.entryList(QDir::Files, QDir::Name).filter(backup);
    while (backups.size() > kKept) {
        const QString oldest = backups.takeFirst();
        if (QFile::remove(folder.filePath(oldest)))
            removed << oldest;
    }
    const QRegularExpression unfinished = ours(databaseFile, QStringLiteral("\\.new-.*"));
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (const QString& left : folder.entryList(QDir::Files).filter(unfinished)) {
        if (QFileInfo(folder.filePath(left)).lastModified() < dayAgo)
            QFile::remove(folder.filePath(left));
    }
    return removed;
}

enum class Renamed { Yes, TakenAlready, Failed };

// Gives the finished copy today's name unless a file has it. A hard link claims the name or finds
// it taken in one step; where the file system has no links, a rename replaces, which leaves a
// whole copy under the name as well.
Renamed claim(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return Renamed::Yes;
    }
    if (errno == EEXIST)
        return Renamed::TakenAlready;
    return ::rename(source.constData(), target.constData()) == 0 ? Renamed::Yes : Renamed::Failed;
}

} // namespace

QString FolderOf(const QString& databaseFile)
{
    return QFileInfo(databaseFile).absoluteDir().filePath(QStringLiteral("backups"));
}

QString FileName(const QString& databaseFile, const QDate& day)
{
    return QFileInfo(databaseFile).fileName() + day.toString(QStringLiteral("yyyyMMdd")) + kSuffix;
}

Result RunIfDue(const DatabaseLocation& location, const QDate& today, Progress* progress)
{
    Result result;
    if (!location.isFile()) {
        result.outcome = Result::Outcome::NotAFile;
        return result;
    }
    const QString database = location.filePath();
    const QDir folder(FolderOf(database));
    result.path = folder.filePath(FileName(database, today));
    if (QFileInfo::exists(result.path)) {
        result.outcome = Result::Outcome::NotDue;
        return result;
    }
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        throw DbError(DbError::Kind::ReadOnly,
                      QStringLiteral("无法建立备份文件夹 %1。").arg(QDir::toNativeSeparators(folder.path())));
    result.removedStale = AtomicFile::removeStale(folder.path());

    // Whole and checked under a name of this computer's own; then today's name, unless another
    // computer took it meanwhile.
    const QString mine = result.path
        + QStringLiteral(".new-%1-%2").arg(QSysInfo::machineHostName()).arg(QCoreApplication::applicationPid());
    BackupDatabase(location, mine, progress);
    switch (claim(mine, result.path)) {
    case Renamed::Yes:
        result.outcome = Result::Outcome::Made;
        break;
    case Renamed::TakenAlready:
        QFile::remove(mine);
        result.outcome = Result::Outcome::OtherComputer;
        break;
    case Renamed::Failed: {
        const int error = errno;
        QFile::remove(mine);
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("备份文件无法改名为 %1（%2）。")
                          .arg(QDir::toNativeSeparators(result.path), QString::fromLocal8Bit(std::strerror(error))));
    }
    }
    result.removed = prune(database, folder);
    return result;
}

} // namespace DailyBackup
