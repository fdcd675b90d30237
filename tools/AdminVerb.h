// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/ToolIo.h"

#include <QString>
#include <QStringList>

#include <functional>

// The exit codes of veltrane-admin; scripts (./run, the benchmarks) rely on them.
enum AdminExit {
    ExitOk = 0,
    ExitFailed = 1, // the work could not be done: the file exists, the database refused, problems found
    ExitUsage = 2, // the command line was wrong, or a password is needed and there is no way to ask
};

// One verb of the tool: `veltrane-admin NAME ARGS...`. The table of verbs is in AdminTool.cpp.
struct AdminVerb
{
    QString name;
    QString synopsis; // the verb's command line, for the usage text
    QString summary; // what it does, one line
    std::function<int(ToolIo& io, const QStringList& args)> run;
    // Whether it paints (PDF files) with these arguments (those after its name): the tool then runs
    // it in a GUI application on the offscreen platform, which needs no display. Starting one
    // costs a verb that does not paint a third of its time (fonts looked up and let go).
    std::function<bool(const QStringList& args)> paints = nullptr;
};
