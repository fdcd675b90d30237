// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The school's four name lists: classes, subjects, grades and exam names, each a table of keys
// and names. Names are compared as the database compares them (A–Z without regard to letter
// case). Failures of the engine are thrown as DbError.
namespace NameLists {

enum class List { Class, Subject, Year, ExamInfo };

// The list's table and the column of its names.
QString tableOf(List list);
QString nameColumnOf(List list);

// The key of the entry with that name (the first, should an older file hold it twice); nothing
// when there is none.
std::optional<qint64> keyOf(Database& db, List list, const QString& name);
// The name of the entry with that key; empty when there is none.
QString nameOf(Database& db, List list, qint64 key);
bool hasKey(Database& db, List list, qint64 key);
// Every name of the list, in the order of the keys.
QStringList names(Database& db, List list);

} // namespace NameLists
