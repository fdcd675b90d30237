// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminTool.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <optional>

// One run of veltrane-admin in the test's own process (for tests that link veltrane_tooling):
// its exit code and what it wrote, with no terminal to ask a secret on.
struct ToolRun
{
    int code = -1;
    QString out;
    QString err;
    QStringList lines() const { return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

inline ToolRun RunTool(const QStringList& args)
{
    ToolRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    ToolIo io { &out, &err, [] { return false; }, [](const QString&) { return std::optional<QString>(); } };
    r.code = AdminTool::run(io, args);
    return r;
}
