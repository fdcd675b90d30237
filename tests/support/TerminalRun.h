// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// A program on a terminal of its own (a pseudo-terminal), as a user at a keyboard runs it: what it
// shows is read, what the user types is written. With `tmp`, its TMPDIR points there. Killed
// when the object goes, unless it ended.
struct TerminalRun
{
    pid_t pid = -1;
    int master = -1;

    TerminalRun(const QByteArray& program, const QStringList& args, const QString& tmp = {})
    {
        pid = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid != 0)
            return;
        if (!tmp.isEmpty())
            setenv("TMPDIR", QFile::encodeName(tmp).constData(), 1);
        QList<QByteArray> bytes { program };
        for (const QString& a : args)
            bytes << a.toUtf8();
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ~TerminalRun()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0)
            close(master);
    }
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    // Everything the terminal shows until `marker` (or the end, or 20 s of silence).
    QByteArray readUntil(const QByteArray& marker) const
    {
        QByteArray seen;
        while (!seen.contains(marker)) {
            pollfd p { master, POLLIN, 0 };
            if (poll(&p, 1, 20000) <= 0)
                break;
            char buf[512];
            const ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            seen.append(buf, n);
        }
        return seen;
    }
    bool type(const QByteArray& line) const
    {
        return write(master, line.constData(), size_t(line.size())) == line.size();
    }
    // The exit code once it ended (within a minute), -1 when a signal ended it, -2 when it still runs.
    int exitCode()
    {
        int status = 0;
        for (int i = 0; i < 600; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            QTest::qSleep(100);
        }
        return -2;
    }
};
