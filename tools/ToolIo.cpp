// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/ToolIo.h"

#include <QIODevice>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The terminal's settings while echo is off, so that Ctrl+C or a kill does not leave the
// user's shell without echo.
struct termios g_saved;
volatile std::sig_atomic_t g_echoOff = 0;

void restoreAndDie(int sig)
{
    if (g_echoOff)
        tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

class EchoOff
{
public:
    EchoOff()
    {
        if (tcgetattr(STDIN_FILENO, &g_saved) != 0)
            return;
        struct termios quiet = g_saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        m_oldInt = std::signal(SIGINT, restoreAndDie);
        m_oldTerm = std::signal(SIGTERM, restoreAndDie);
        m_oldHup = std::signal(SIGHUP, restoreAndDie);
        m_handlers = true;
        g_echoOff = tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
    }
    ~EchoOff()
    {
        if (g_echoOff)
            tcsetattr(STDIN_FILENO, TCSADRAIN, &g_saved);
        g_echoOff = 0;
        if (!m_handlers)
            return;
        std::signal(SIGINT, m_oldInt);
        std::signal(SIGTERM, m_oldTerm);
        std::signal(SIGHUP, m_oldHup);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    void (*m_oldInt)(int) = SIG_DFL;
    void (*m_oldTerm)(int) = SIG_DFL;
    void (*m_oldHup)(int) = SIG_DFL;
    bool m_handlers = false;
};

std::optional<QString> readSecretFromTerminal(const QString& prompt)
{
    QTextStream& err = *ToolIo::console().err;
    std::string line;
    bool ended = false;
    {
        // Echo goes off before the prompt appears, and no switch of the terminal discards what
        // was typed: an answer typed (or pasted) the moment the prompt shows is kept, unseen.
        EchoOff quiet;
        err << prompt;
        err.flush();
        for (;;) {
            const int c = std::fgetc(stdin);
            if (c == EOF) {
                ended = true;
                break;
            }
            if (c == '\n')
                break;
            line.push_back(char(c));
        }
    }
    if (ended) {
        err << Qt::endl;
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return QString::fromStdString(line);
}

// The process's standard output as a device that keeps the first error of a write, so that the
// end of the run can say that the output was cut and why.
class StandardOutput : public QIODevice
{
public:
    StandardOutput() { QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

    int error() const { return m_error; }
    // Closes the descriptor too: some file systems report a lost write only then.
    bool finish()
    {
        if (::close(STDOUT_FILENO) != 0 && errno != EBADF && m_error == 0)
            m_error = errno;
        return m_error == 0;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        qint64 done = 0;
        while (done < size) {
            const ssize_t n = ::write(STDOUT_FILENO, data + done, size_t(size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (m_error == 0)
                    m_error = n < 0 ? errno : EIO;
                return -1;
            }
            done += n;
        }
        return done;
    }

private:
    int m_error = 0;
};

StandardOutput& standardOutput()
{
    static StandardOutput out;
    return out;
}

} // namespace

bool ToolIo::finishConsole(QString* why)
{
    console().out->flush();
    StandardOutput& out = standardOutput();
    const bool ok = out.finish();
    if (!ok && why)
        *why = out.error() == ENOSPC || out.error() == EDQUOT ? QStringLiteral("磁盘已满")
                                                              : QString::fromLocal8Bit(std::strerror(out.error()));
    return ok;
}

ToolIo& ToolIo::console()
{
    static QTextStream out(&standardOutput());
    static QTextStream err(stderr);
    static ToolIo io { &out, &err, [] { return isatty(STDIN_FILENO) == 1; }, readSecretFromTerminal };
    return io;
}
