// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of another program, the way the benchmark needs it: its output, how it ended and how
// long it took.
struct ChildProcess
{
    struct Result
    {
        bool started = false;
        bool timedOut = false;
        int exitCode = -1; // -1 when it did not exit normally
        int signal = 0; // the signal that ended it, 0 when it exited
        QByteArray out; // everything it wrote to stdout
        QByteArray err; // and to stderr
        // Its resident-set high-water mark as wait4 gives it; Linux counts in it the memory of
        // the image that exec replaced, so a child started by a large process seems as large.
        long peakRssKb = 0;
        double wallMs = 0; // from the spawn to its end
        QString error; // why it could not be started

        bool ok() const { return started && !timedOut && exitCode == 0; }
        // How it ended, for a message: "exit code 3", "signal 11", "timed out after 30 s".
        QString ending() const;
    };

    // Runs `program` with `arguments` (PATH is searched when the name has no slash), with
    // `environment` ("NAME=value") added to this process's own, and `input` on its stdin. A run
    // that is not over after `timeoutMs` is killed.
    static Result run(const QString& program, const QStringList& arguments, const QStringList& environment = {},
                      const QByteArray& input = {}, int timeoutMs = 600000);
};
