// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Permissions.h"

#include "core/app/Session.h"

// Decides whether a numeric level passes a gate, and supplies the texts for a refusal and for a
// level's name. The one-argument overload feeds the session's level into the same switch, so both
// forms follow one rule. A gate value that the switch does not list is refused, and it gets the
// general refusal text.
bool Allowed(Gate gate, int level)
{
    switch (gate) {
    case Gate::UserManagement:
    case Gate::ToolbarDelete:
    case Gate::MarkLog:
    case Gate::Restore:
        return level == 1;
    case Gate::RecordWindows:
        // Ordinary users and teachers are turned away; the load step reads the level as a number.
        return level != 3 && level != 4;
    case Gate::ParentAccess:
        return level == 1 || level == 2;
    }
    return false;
}

bool Allowed(Gate gate)
{
    return Allowed(gate, CurrentLevelNumber());
}

QString RefusalText(Gate gate)
{
    switch (gate) {
    case Gate::ToolbarDelete:
        return QStringLiteral("你没有权限删除");
    case Gate::UserManagement:
    case Gate::RecordWindows:
    case Gate::MarkLog:
    case Gate::Restore:
    case Gate::ParentAccess:
        break;
    }
    return QStringLiteral("权限不足,无法完成此动作!");
}

QString LevelName(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("超级管理员");
    case 2:
        return QStringLiteral("管理员");
    case 3:
        return QStringLiteral("普通用户");
    case 4:
        return QStringLiteral("任课教师");
    default:
        return {};
    }
}
