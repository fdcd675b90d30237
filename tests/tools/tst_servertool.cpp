// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-admin against a database server, as a user at a terminal runs it: the password typed
// at the prompt, and a backup killed while pg_dump writes.

#include "core/data/NewDatabase.h"
#include "core/db/ServerPassword.h"
#include "tests/support/TerminalRun.h"
#include "tests/support/TestEngines.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The processes whose command line holds `text`.
QList<int> processesWith(const QByteArray& text)
{
    QList<int> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text))
            found << pid;
    }
    return found;
}

// Whether any file below `folder` holds `secret`.
bool anyFileHolds(const QString& folder, const QByteArray& secret)
{
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(secret))
            return true;
    }
    return false;
}

} // namespace

class TestServerTool : public QObject
{
    Q_OBJECT

private slots:
    // The password typed at the prompt reaches pg_dump through memory alone: killed while pg_dump
    // writes, the backup leaves no password anywhere on the disk, no pg_dump running on, and no
    // file at the target; the next backup removes its temporary and says so.
    void aKilledBackupLeavesNoPasswordAndNoFile()
    {
        const QString name = QStringLiteral("killed_backup_%1").arg(QCoreApplication::applicationPid());
        ScratchDatabase::createServerDatabase(name, QStringLiteral("C"), QString::fromLatin1(TestEngines::kOwnerRole));
        const QString location = TestEngines::serverLocationAs(name, QString::fromLatin1(TestEngines::kOwnerRole));
        ServerPassword::Keep(location, QString::fromLatin1(TestEngines::kOwnerPassword));
        Schema::createDatabase(location);

        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(tmp));
        const QString target = dir.filePath(QStringLiteral("school.dump"));
        const int watch = inotify_init1(IN_CLOEXEC);
        QVERIFY(inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_MODIFY) >= 0);
        {
            TerminalRun run(QByteArrayLiteral(VELTRANE_ADMIN), { QStringLiteral("backup"), location, target }, tmp);
            QVERIFY(run.readUntil(QStringLiteral("的密码: ").toUtf8()).contains(QStringLiteral("的密码").toUtf8()));
            QVERIFY(run.type(QByteArray(TestEngines::kOwnerPassword) + '\n'));
            // The first write into the temporary is pg_dump's.
            bool writing = false;
            while (!writing) {
                pollfd p { watch, POLLIN, 0 };
                QVERIFY2(poll(&p, 1, 30000) > 0, "pg_dump never wrote");
                alignas(inotify_event) char buffer[4096];
                const ssize_t n = read(watch, buffer, sizeof buffer);
                for (ssize_t at = 0; at < n;
                     at += ssize_t(sizeof(inotify_event)) + reinterpret_cast<inotify_event*>(buffer + at)->len)
                    writing
                        = writing || QByteArray(reinterpret_cast<inotify_event*>(buffer + at)->name).contains(".part-");
            }
            kill(run.pid, SIGKILL);
            QCOMPARE(run.exitCode(), -1);
        }
        close(watch);
        QTRY_VERIFY_WITH_TIMEOUT(processesWith(QFile::encodeName(target)).isEmpty(), 10000);
        QVERIFY(!QFile::exists(target));
        QCOMPARE(QDir(tmp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
        QVERIFY(!anyFileHolds(dir.path(), TestEngines::kOwnerPassword));
        const QStringList left = QDir(dir.path()).entryList({ QStringLiteral("school.dump.part-*") });
        QCOMPARE(left.size(), 1);

        TerminalRun again(QByteArrayLiteral(VELTRANE_ADMIN), { QStringLiteral("backup"), location, target }, tmp);
        QByteArray said = again.readUntil(QStringLiteral("的密码: ").toUtf8());
        QVERIFY(again.type(QByteArray(TestEngines::kOwnerPassword) + '\n'));
        said += again.readUntil(QStringLiteral("数据库已备份到").toUtf8());
        QCOMPARE(again.exitCode(), 0);
        QVERIFY2(said.contains(QStringLiteral("已删除上次没有写完的临时文件").toUtf8()), said.constData());
        QVERIFY(QFile::exists(target));
        QVERIFY(QDir(dir.path()).entryList({ QStringLiteral("school.dump.part-*") }).isEmpty());
        QVERIFY(!anyFileHolds(tmp, TestEngines::kOwnerPassword));
        ScratchDatabase::dropServerDatabase(name);
    }
};

QTEST_GUILESS_MAIN(TestServerTool)
#include "tst_servertool.moc"
