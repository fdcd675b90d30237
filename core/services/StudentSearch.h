// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/services/ServiceResult.h"

#include <QString>

#include <optional>

class Database;

// The reads of students for the windows, above all the searches of the student search window:
// the students of one class, or of a class (or all) whose number or name contains a text, or
// whose age is a number. Typed values are bound; a text too long to search for, or an
// age that is no number, is refused before anything reaches the engine.
class StudentSearch
{
public:
    enum class By {
        ClassOnly, // "筛选": the text plays no part
        Number, // 学号 contains the text; % and _ typed keep their pattern meaning
        Name, // 名字 contains the text (江 finds 江家); % and _ typed keep their pattern meaning
        Age, // 年龄 equals the text read as a number
    };
    struct Query
    {
        // Nothing (every class) or a name that no class has: no class condition.
        std::optional<QString> className;
        By by = By::ClassOnly;
        QString text; // used as typed, not trimmed
    };

    // Every student, in the order the database returns them.
    static RecordSetPtr all(Database& db);
    // The students with that 学号 (the whole value).
    static RecordSetPtr withNumber(Database& db, const QString& number);
    // Every student with the names of the student's grade and class (年级名称, 班级名称 first, then
    // the columns of tblStudent), in student order: the score windows' student grids.
    static RecordSetPtr allWithClasses(Database& db);
    // The key of the student with that 学号; nothing when there is none.
    static std::optional<qint64> keyOfNumber(Database& db, const QString& number);
    // Whether a student has that key.
    static bool exists(Database& db, qint64 id);
    // The rows found, into `rows`; a refused search leaves `rows` as it was.
    static ServiceResult find(Database& db, const Query& query, RecordSetPtr* rows);
};
