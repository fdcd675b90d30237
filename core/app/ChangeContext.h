// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Who changes marks, on which computer, through what: every row of the record of mark changes
// carries it. Core never finds it out for itself: the window layer makes one from the session's
// login and the window, the tool from the user running it.
struct ChangeContext
{
    QString user; // the program's login name, or the system user for the tool
    QString computer; // the computer's host name
    QString source; // the window, "导入 FILE" for an import, "veltrane-admin" for the tool

    // This computer's host name.
    static QString ThisComputer();
    // `user` on this computer, through `source`.
    static ChangeContext Here(const QString& user, const QString& source);
    // The tool: the system user who runs it, source "veltrane-admin" (with `detail` after it
    // when given: "veltrane-admin 导入 marks.xlsx").
    static ChangeContext Tool(const QString& detail = {});
};
