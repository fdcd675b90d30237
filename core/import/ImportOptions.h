// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import/ImportField.h"
#include "core/papers/Paper.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Import {

// What an import is asked to do.
struct Options
{
    Kind kind = Kind::Marks;
    // Marks: the exam of every row (without it, a 考试 column names each row's exam).
    QString exam;
    // Marks matched by 名字: the grade and class to look for them in (without them, 年级 and 班级
    // columns say). Students: the grade and class of a row that names none.
    QString grade;
    QString className;
    OnExisting onExisting = OnExisting::Stop;
    // Grades, classes and exams that the school has no row for are created (never subjects).
    bool createMissing = false;
    // Everything is checked and counted, nothing written.
    bool dryRun = false;
    // Marks per question: the subject of the paper (the exam is `exam`), and the paper when it is
    // not the stored one (read from a paper sheet, or made from the sheet's heading and the
    // user's answers). Without it the paper comes from the sheet's own rows of 满分, 题型, 答案 and
    // 知识点 below the heading, else it is the stored one.
    QString subject;
    std::optional<Papers::Paper> paper;
    // For the report: the file's name and its sheets that are not read.
    QString fileName;
    QStringList otherSheets;
};

} // namespace Import
