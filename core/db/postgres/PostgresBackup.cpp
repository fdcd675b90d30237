#include "core/db/postgres/PostgresBackup.h"

#include "core/db/DbError.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <unistd.h>

namespace PostgresBackup {

namespace {

// Debian keeps each major version's client programs in a folder of its own.
const char* const kVersionsFolder = "/usr/lib/postgresql";

QString words(QProcess& p)
{
    QString text = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (text.isEmpty())
        text = p.errorString();
    return text;
}

// Runs a client program to its end; DbError naming it when it could not start, failed, or was
// stopped.
QByteArray runToEnd(QProcess& p, const QString& program, const QStringList& args, const std::function<bool()>& stopped)
{
    p.start(program, args);
    if (!p.waitForStarted(30000))
        throw DbError(DbError::Kind::Other, QStringLiteral("无法启动 %1: %2").arg(program, p.errorString()));
    p.closeWriteChannel();
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (stopped && stopped()) {
            p.kill();
            p.waitForFinished(10000);
            throw DbError(DbError::Kind::Other, QStringLiteral("备份已停止"));
        }
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("%1 失败 (退出码 %2): %3")
                          .arg(QFileInfo(program).fileName())
                          .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                          .arg(words(p)));
    }
    return p.readAllStandardOutput();
}

QString pgpassField(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

} // namespace

QString clientProgram(const QString& name, int serverVersion)
{
    const int major = serverVersion / 10000;
    const QDir versions(QString::fromLatin1(kVersionsFolder));
    QStringList installed = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(installed.begin(), installed.end(), numeric);
    QString newer;
    for (const QString& v : std::as_const(installed)) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/") + name);
        if (!QFileInfo(candidate).isExecutable())
            continue;
        if (v.toInt() == major)
            return candidate;
        if (v.toInt() > major && newer.isEmpty())
            newer = candidate;
    }
    if (!newer.isEmpty())
        return newer;
    const QString onPath = QStandardPaths::findExecutable(name);
    if (onPath.isEmpty()) {
        throw DbError(
            DbError::Kind::Other,
            QStringLiteral("找不到 %1: 请安装 PostgreSQL 的客户端程序 (postgresql-client-%2)").arg(name).arg(major));
    }
    return onPath;
}

void write(const QString& connection, int serverVersion, const QString& target, const QString& password,
           const std::function<bool()>& stopped)
{
    const QString dump = clientProgram(QStringLiteral("pg_dump"), serverVersion);
    const QString restore = clientProgram(QStringLiteral("pg_restore"), serverVersion);
    const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
    const QString temp = absoluteTarget + QStringLiteral(".part%1").arg(::getpid());
    QFile::remove(temp);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QTemporaryFile passFile(QDir::tempPath() + QStringLiteral("/veltrane-pgpass-XXXXXX"));
    if (!password.isEmpty()) {
        // QTemporaryFile makes the file readable and writable by this user alone (0600), as
        // libpq demands of a password file.
        if (!passFile.open())
            throw DbError(DbError::Kind::Other, QStringLiteral("无法建立临时密码文件: %1").arg(passFile.errorString()));
        passFile.write(QStringLiteral("*:*:*:*:%1\n").arg(pgpassField(password)).toUtf8());
        passFile.flush();
        env.insert(QStringLiteral("PGPASSFILE"), passFile.fileName());
    }
    env.remove(QStringLiteral("PGPASSWORD"));

    try {
        QProcess p;
        p.setProcessEnvironment(env);
        runToEnd(p, dump,
                 { QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"), temp,
                   QStringLiteral("--dbname"), connection },
                 stopped);
        QProcess list;
        list.setProcessEnvironment(env);
        const QByteArray contents = runToEnd(list, restore, { QStringLiteral("--list"), temp }, stopped);
        if (!contents.contains("TABLE DATA"))
            throw DbError(DbError::Kind::Other, QStringLiteral("备份文件里没有表的数据: %1").arg(temp));
        QFile f(temp);
        if (!f.open(QIODevice::ReadWrite) || ::fsync(f.handle()) != 0)
            throw DbError(DbError::Kind::Other, QStringLiteral("备份文件无法写入磁盘: %1").arg(f.errorString()));
        f.close();
        std::error_code ec;
        std::filesystem::rename(QFile::encodeName(temp).toStdString(), QFile::encodeName(absoluteTarget).toStdString(),
                                ec);
        if (ec)
            throw DbError(DbError::Kind::Other, QString::fromLocal8Bit(ec.message().c_str()));
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

} // namespace PostgresBackup
