// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

#include <QList>
#include <QStringList>

// veltrane-admin: the command line (without the program name) to an exit code.
namespace AdminTool {

int run(ToolIo& io, const QStringList& args);

const QList<AdminVerb>& verbs();
const AdminVerb* find(const QString& name);
QString usage();

} // namespace AdminTool
