// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/ChildProcess.h"

#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs a program as a child with pipes on its stdin, stdout and stderr, and gathers its output,
// ending, wall time and peak memory into one Result. The argument and environment arrays are built
// before the spawn; a poll loop then moves the data until both outputs reach end of file or the
// deadline passes, and only after that is the child reaped. A descriptor of -1 means closed
// throughout, and the loop takes its state from that.
extern char** environ;

namespace {

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    // Marks the descriptor closed, so a second call does nothing and cannot close a number the
    // system has since reused.
    fd = -1;
}

// Owns both ends of a pipe: an early return from run() closes whatever is still open.
// Close-on-exec keeps these descriptors out of the child, except for the copies made by dup2.
struct Pipe
{
    int fd[2] = { -1, -1 };
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    ~Pipe()
    {
        closeFd(fd[0]);
        closeFd(fd[1]);
    }
};

} // namespace

QString ChildProcess::Result::ending() const
{
    if (!started)
        return QStringLiteral("not started: %1").arg(error);
    // Must precede the signal test, because a run killed at its deadline also carries signal 9.
    if (timedOut)
        return QStringLiteral("timed out");
    if (signal)
        return QStringLiteral("signal %1").arg(signal);
    return QStringLiteral("exit code %1").arg(exitCode);
}

ChildProcess::Result ChildProcess::run(const QString& program, const QStringList& arguments,
                                       const QStringList& environment, const QByteArray& input, int timeoutMs)
{
    Result r;
    std::vector<QByteArray> argBytes { QFile::encodeName(program) };
    for (const QString& a : arguments)
        argBytes.push_back(a.toLocal8Bit());
    // These pointers refer to the bytes in argBytes, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (QByteArray& a : argBytes)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<QByteArray> envBytes;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        bool replaced = false;
        // The '=' is part of the comparison, so an override of PATH replaces "PATH=..." but leaves
        // "PATHEXT=..." alone.
        for (const QString& mine : environment)
            replaced = replaced || entry.startsWith(mine.section(QLatin1Char('='), 0, 0).toLocal8Bit() + '=');
        if (!replaced)
            envBytes.push_back(entry);
    }
    for (const QString& mine : environment)
        envBytes.push_back(mine.toLocal8Bit());
    std::vector<char*> envp;
    for (QByteArray& e : envBytes)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        r.error = QString::fromLocal8Bit(std::strerror(errno));
        return r;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    pid_t pid = -1;
    QElapsedTimer clock;
    clock.start();
    const int rc = program.contains(QLatin1Char('/'))
        ? posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data())
        : posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // posix_spawn returns its error number, so rc is read here and not errno.
        r.error = QStringLiteral("%1: %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        return r;
    }
    r.started = true;
    // While this process held the write ends of the outputs, the reads below would never see end
    // of file.
    closeFd(in.fd[0]);
    closeFd(out.fd[1]);
    closeFd(err.fd[1]);

    // Feed stdin and drain both outputs together, so that neither side blocks on a full pipe.
    qsizetype written = 0;
    if (input.isEmpty())
        closeFd(in.fd[1]);
    char buffer[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0) {
            r.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        pollfd fds[3];
        int n = 0;
        if (out.fd[0] >= 0)
            fds[n++] = { out.fd[0], POLLIN, 0 };
        if (err.fd[0] >= 0)
            fds[n++] = { err.fd[0], POLLIN, 0 };
        if (in.fd[1] >= 0)
            fds[n++] = { in.fd[1], POLLOUT, 0 };
        // On EINTR the revents fields are still 0, so the pass below skips them all and the
        // deadline is checked again.
        if (::poll(fds, nfds_t(n), int(std::min<qint64>(left, 1000))) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == in.fd[1]) {
                const ssize_t w = ::write(in.fd[1], input.constData() + written, size_t(input.size() - written));
                if (w > 0)
                    written += w;
                // Closing stdin gives the child its end of file; a failed write drops the rest of
                // the input.
                if (w < 0 || written >= input.size())
                    closeFd(in.fd[1]);
                continue;
            }
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            QByteArray& sink = fds[i].fd == out.fd[0] ? r.out : r.err;
            if (got > 0) {
                sink.append(buffer, got);
            } else if (got == 0 || errno != EINTR) {
                if (fds[i].fd == out.fd[0])
                    closeFd(out.fd[0]);
                else
                    closeFd(err.fd[0]);
            }
        }
    }
    // The child may have closed its outputs without reading all its input; it must not wait for
    // more while wait4 waits for it.
    closeFd(in.fd[1]);
    int status = 0;
    rusage usage {};
    // Reaps the child, also after a kill, and yields the resource usage of this one child.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) { }
    r.wallMs = double(clock.nsecsElapsed()) / 1e6;
    r.peakRssKb = usage.ru_maxrss;
    if (WIFEXITED(status))
        r.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}
