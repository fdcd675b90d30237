// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/NameLists.h"
#include "core/data/RecordSet.h"
#include "core/services/ServiceResult.h"

#include <QHash>
#include <QString>
#include <QStringList>

class Database;

// The four name lists that the rest of the program picks from: classes, subjects, grades and
// exam names. Each call checks and writes in one write transaction of `db`. A name is
// never stored twice in a list (compared as the database compares names: without regard to
// letter case for A-Z), and a row that students or marks still use is not deleted.
class NameListService
{
public:
    using List = NameLists::List;

    struct Definition
    {
        QString table;
        QString nameColumn;
        QString noun; // what one entry is called in messages: 班级, 科目, 年级, 考试
        QString duplicateMessage;
        // The rows that use an entry: they refer to its ID in this column of this table.
        QString usersTable;
        QString usersColumn;
        QString usersCounted; // "%1 名学生", "%1 条成绩"
    };
    static const Definition& definition(List list);

    // Every row of the list (ID and name among its columns), in the order the database
    // returns them.
    static RecordSetPtr all(Database& db, List list);
    // The names of the list, each once, in that order (for lists to choose from).
    static QStringList names(Database& db, List list);
    // Every name of the list in the order of the keys: a name stored twice is listed twice; empty
    // and null names are left out (the look-up combos' lists).
    static QStringList entries(Database& db, List list);
    // Every row's name by its ID.
    static QHash<qint64, QString> namesById(Database& db, List list);

    // done() carries the new row's ID. Refused: an empty or too long name, a name the list has.
    static ServiceResult add(Database& db, List list, const QString& name);
    // Refused: an empty or too long name, a name another row has, a row no longer there.
    static ServiceResult rename(Database& db, List list, qint64 id, const QString& name);
    // What remove() would refuse now, without deleting.
    static ServiceResult checkRemove(Database& db, List list, qint64 id);
    // Deletes the one row with that ID (never every row with its name). Refused: the row is
    // still used (the message says by how many students or marks), the row is no longer there.
    static ServiceResult remove(Database& db, List list, qint64 id);
};
