// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Every permission gate of the program, in one place. Levels: 1 super administrator,
// 2 administrator, 3 ordinary user, 4 teacher (任课教师: the web service only, veltrane-web).
enum class Gate {
    UserManagement, // the "用户管理" menu item
    ToolbarDelete, // the delete button of the record toolbar
    RecordWindows, // student records, the four name lists, score entry, the mark sheet and the imports, at their load
    MarkLog, // the record of mark changes: who changed which mark when
    Restore, // 恢复数据备份: a backup put back in the database's place
    ParentAccess, // 家长查询设置: the exams published to parents, the ranks shown, parents' codes
};

bool Allowed(Gate gate, int level);
// Allowed(gate, CurrentLevelNumber()).
bool Allowed(Gate gate);
// The text shown when the gate refuses.
QString RefusalText(Gate gate);

// A level by its name: 超级管理员, 管理员, 普通用户, 任课教师; empty for any other number.
QString LevelName(int level);
