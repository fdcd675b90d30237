// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The pictures of the main window's toolbar, drawn by the program itself in the colours of its
// own icon, so that they look alike on every desktop.
namespace ToolbarIcons {

enum class Picture {
    Student, // 学生信息录入
    Search, // 学生信息查找
    MarkEntry, // 成绩录入
    StudentSubject, // 学生成绩查询分析
    StudentTotal, // 学生总成绩查询分析
    ClassSubject, // 班级单科成绩查询分析
    ClassTotal, // 班级总成绩查询分析
    Backup, // 系统数据备份
};

QIcon icon(Picture picture);

} // namespace ToolbarIcons
