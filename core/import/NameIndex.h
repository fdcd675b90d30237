// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/NameListService.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

namespace Import {

// The names of one name list as an import looks them up, read once inside its transaction, and
// the names it is to create ("新建缺少的名称"). A name is found as the database compares names.
class NameIndex
{
public:
    NameIndex(Database& db, NameListService::List list);

    std::optional<qint64> find(const QString& name) const;
    // Plans `name` for creation (once); it is found from now on by a key below 0 until create()
    // gives it its own. Empty when it may be created, otherwise why not (too long).
    QString plan(const QString& name);
    bool planned(qint64 key) const { return key < 0; }
    // Creates the planned names (inside the import's transaction) and returns what each planned
    // key became.
    QHash<qint64, qint64> create(Database& db);
    // "年级“初三”" for each planned name.
    QStringList plannedNames() const;

private:
    NameListService::List m_list;
    QHash<QString, qint64> m_keys; // folded name → key
    QStringList m_planned;
};

// The exam of that name, or when `createMissing` the key it is planned under; nothing when there
// is none, and `why` says so.
std::optional<qint64> ExamOf(NameIndex& exams, const QString& name, bool createMissing, QString* why);

} // namespace Import
