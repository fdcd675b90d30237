// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/postgres/PostgresBackup.h"

#include "core/base/AtomicFile.h"
#include "core/db/DbError.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PostgresBackup {

namespace {

// Debian keeps each major version's client programs in a folder of its own.
const char* const kVersionsFolder = "/usr/lib/postgresql";

// What the program wrote to its error output says most; QProcess's own error text is used only
// when that is empty. Reading takes the text out of the process, so a second call would not find
// it again.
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
    // The program sees the end of its input at once and cannot hang waiting for some.
    p.closeWriteChannel();
    // Waits in slices of 100 ms so that `stopped` is asked about ten times a second. The wait also
    // returns false when the process is no longer running, hence the state check, without which
    // the loop might not end.
    while (!p.waitForFinished(100)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (stopped && stopped()) {
            p.kill();
            // Gives the killed program up to 10 seconds to be gone before the caller goes on to
            // deal with its output file.
            p.waitForFinished(10000);
            throw DbError(DbError::Kind::Other, QStringLiteral("备份已停止"));
        }
    }
    // After a crash the exit code means nothing, so the message gives -1 in its place.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        throw DbError(DbError::Kind::Other,
                      QStringLiteral("%1 失败 (退出码 %2): %3")
                          .arg(QFileInfo(program).fileName())
                          .arg(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1)
                          .arg(words(p)));
    }
    return p.readAllStandardOutput();
}

// Escapes a field of libpq's password file, where a colon separates fields. Backslashes go first,
// or those added for the colons would be doubled: `a:b\c` becomes `a\:b\\c`.
QString pgpassField(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char(':'), QLatin1String("\\:"));
    return text;
}

// The password the user typed, for pg_dump and pg_restore: a password file that lives in memory
// alone (memfd), readable by this user only, which the children inherit and libpq reads as
// /proc/self/fd/N. It ends with the last process that holds it, a killed one included, and no
// file on a disk ever holds the password.
struct PasswordFile
{
    // Leaves `fd` at -1 both for an empty password and for a failure; `error` is set only for the
    // latter, and clientEnvironment() tells the two apart.
    explicit PasswordFile(const QString& password)
    {
        if (password.isEmpty())
            return;
        fd = ::memfd_create("veltrane-pgpass", 0); // no MFD_CLOEXEC: the children inherit it
        // libpq ignores a password file that group or others may access, so the mode must be 0600.
        if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            close();
            return;
        }
        // The four stars match any host, port, database and user. Each child opens the /proc path
        // anew and so reads from the start, although this descriptor stands at the end after the
        // write.
        const QByteArray line = QStringLiteral("*:*:*:*:%1\n").arg(pgpassField(password)).toUtf8();
        if (::write(fd, line.constData(), size_t(line.size())) != ssize_t(line.size())) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            close();
        }
    }
    ~PasswordFile() { close(); }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    void close()
    {
        if (fd >= 0)
            ::close(fd);
        // Makes a second close() harmless: the destructor runs it again after the constructor has
        // closed on a failed write.
        fd = -1;
    }

    int fd = -1;
    QString error;
};

// A client program ends with the process that started it: killed, this one leaves no pg_dump
// writing on behind it.
void diesWithThisProcess(QProcess& p)
{
    // The modifier runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed. Linux sends the signal when the thread that started the child ends, so that thread
    // must outlast the run; runToEnd() keeps it waiting.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

} // namespace

// Prefers the server's own major version, then the lowest newer one, because pg_dump refuses a
// server newer than itself. For server 150004 the major is 15: with 14, 16 and 17 installed, 16 is
// taken. Whatever the PATH offers comes last, without a check of its version.
QString clientProgram(const QString& name, int serverVersion)
{
    const int major = serverVersion / 10000;
    const QDir versions(QString::fromLatin1(kVersionsFolder));
    QStringList installed = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    // Numeric order puts 9 before 10, which makes the first newer folder met below also the
    // lowest.
    numeric.setNumericMode(true);
    std::sort(installed.begin(), installed.end(), numeric);
    QString newer;
    for (const QString& v : std::as_const(installed)) {
        const QString candidate = versions.filePath(v + QStringLiteral("/bin/") + name);
        if (!QFileInfo(candidate).isExecutable())
            continue;
        // A folder name that is not a whole number reads as 0 here and is not taken for a newer
        // version.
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

namespace {

QProcessEnvironment clientEnvironment(const PasswordFile& passFile, const QString& password, const QString& program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // libpq takes PGPASSWORD before any password file, so one inherited from the environment would
    // override the password given here.
    env.remove(QStringLiteral("PGPASSWORD"));
    // The descriptor keeps its number in the child, so /proc/self/fd/N names the same file there.
    // Without a password PGPASSFILE stays as inherited and libpq looks in the user's usual file; a
    // password that could not be handed over stops here instead of failing later as a refused
    // login.
    if (passFile.fd >= 0)
        env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/proc/self/fd/%1").arg(passFile.fd));
    else if (!password.isEmpty())
        throw DbError(DbError::Kind::Other, QStringLiteral("无法把密码交给 %1：%2").arg(program, passFile.error));
    return env;
}

} // namespace

void restore(const QString& connection, int serverVersion, const QString& file, const QString& password)
{
    const QString restore = clientProgram(QStringLiteral("pg_restore"), serverVersion);
    // Must outlive both runs below, since the environment names its descriptor only by number.
    const PasswordFile passFile(password);
    const QProcessEnvironment env = clientEnvironment(passFile, password, QStringLiteral("pg_restore"));
    QProcess list;
    list.setProcessEnvironment(env);
    diesWithThisProcess(list);
    QByteArray contents;
    try {
        // Listing reads the file alone and touches no database, so a wrong file is turned away
        // before anything is changed.
        contents = runToEnd(list, restore, { QStringLiteral("--list"), file }, {});
    } catch (const DbError& e) {
        throw DbError(DbError::Kind::NotADatabase,
                      QStringLiteral("%1 不是数据库服务器的备份文件（pg_dump 的 custom 格式）：\n").arg(file)
                          + e.message());
    }
    // A dump of the schema alone lists well too, but has no such entry.
    if (!contents.contains("TABLE DATA"))
        throw DbError(DbError::Kind::NotADatabase, QStringLiteral("备份文件里没有表的数据：%1").arg(file));
    QProcess p;
    p.setProcessEnvironment(env);
    diesWithThisProcess(p);
    // One transaction that ends at the first error: a failed restore leaves the database as it
    // was. `--no-owner` gives the objects to the login that restores, and `--no-password` makes a
    // missing password an error instead of a prompt. The empty last argument means that this run
    // cannot be stopped.
    runToEnd(p, restore,
             { QStringLiteral("--no-owner"), QStringLiteral("--no-password"), QStringLiteral("--exit-on-error"),
               QStringLiteral("--single-transaction"), QStringLiteral("--dbname"), connection, file },
             {});
}

void write(const QString& connection, int serverVersion, const QString& target, const QString& password,
           const std::function<bool()>& stopped)
{
    // Both programs are looked up before the file is opened: pg_restore is needed only for the
    // check at the end, but its absence should not come to light after a long dump.
    const QString dump = clientProgram(QStringLiteral("pg_dump"), serverVersion);
    const QString restore = clientProgram(QStringLiteral("pg_restore"), serverVersion);
    AtomicFile file(target);
    // Every table of the school, personal data and the users' hashes among it.
    file.ownerOnly();
    if (!file.open())
        throw DbError(file.diskFull() ? DbError::Kind::Full : DbError::Kind::ReadOnly, file.errorText());

    const PasswordFile passFile(password);
    const QProcessEnvironment env = clientEnvironment(passFile, password, QStringLiteral("pg_dump"));

    QProcess p;
    p.setProcessEnvironment(env);
    diesWithThisProcess(p);
    try {
        // pg_dump writes to the temporary path; the target's turn comes in commit(), after the
        // check.
        runToEnd(p, dump,
                 { QStringLiteral("--format=custom"), QStringLiteral("--no-password"), QStringLiteral("--file"),
                   file.temporaryPath(), QStringLiteral("--dbname"), connection },
                 stopped);
    } catch (const DbError& e) {
        // A stopped backup lands here as well. The full disk is looked at first, because pg_dump's
        // failure comes as the same Kind::Other whatever its cause.
        if (AtomicFile::folderIsFull(QFileInfo(file.target()).absolutePath()))
            throw DbError(DbError::Kind::Full, file.failWith(e.message()));
        file.discard();
        // A backup reads every table, the users' password hashes included, which only the owner
        // (or an office's shared login) may read.
        if (e.message().contains(QLatin1String("permission denied")))
            throw DbError(DbError::Kind::ReadOnly,
                          QStringLiteral("这个登录不能读取数据库里所有的表，不能备份：请用数据库所有者的登录备份"
                                         "（veltrane-admin backup 所有者的位置 文件）。\n")
                              + e.message());
        throw;
    }
    // Reads the finished dump back with pg_restore before it is accepted. The check reports by its
    // return value, an empty text for a good file, so a DbError, a stop included, is turned into
    // its message here instead of passing through commit().
    const bool written = file.commit([&](const QString& temporary) {
        try {
            QProcess list;
            list.setProcessEnvironment(env);
            diesWithThisProcess(list);
            const QByteArray contents = runToEnd(list, restore, { QStringLiteral("--list"), temporary }, stopped);
            if (!contents.contains("TABLE DATA"))
                return QStringLiteral("备份文件里没有表的数据: %1").arg(temporary);
        } catch (const DbError& e) {
            return e.message();
        }
        return QString();
    });
    if (!written)
        throw DbError(file.diskFull() ? DbError::Kind::Full : DbError::Kind::Other, file.errorText());
}

} // namespace PostgresBackup
