// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/NameIndex.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/import/SheetMapping.h"
#include "core/services/FieldLimits.h"

namespace Import {

// Maps the names of one database table to their IDs under a case-folded key, and holds names still
// to be inserted under negative placeholder keys. The table is read once here, so lookups run no
// query. plan() adds placeholders that find() returns like stored keys; create() then inserts the
// names and returns the placeholder-to-ID map with which a caller can replace keys it kept
// earlier.
NameIndex::NameIndex(Database& db, NameListService::List list)
    : m_list(list)
{
    const auto& d = NameListService::definition(list);
    const auto rows = db.query(QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID").arg(d.nameColumn, d.table), {});
    for (int i = 0; i < rows->rowCount(); ++i) {
        const QString folded = FoldName(rows->textAt(i, 1));
        // Rows come in ID order, so of two names that fold alike, such as "A1" and "a1", the lower
        // ID is kept.
        if (!m_keys.contains(folded))
            m_keys.insert(folded, rows->intAt(i, 0));
    }
}

std::optional<qint64> NameIndex::find(const QString& name) const
{
    const auto it = m_keys.constFind(FoldName(name));
    if (it == m_keys.cend())
        return std::nullopt;
    return *it;
}

QString NameIndex::plan(const QString& name)
{
    const auto& d = NameListService::definition(m_list);
    if (const ServiceResult r = FieldLimits::check(name, FieldLimits::Name, d.noun + QStringLiteral("名称")); !r.ok())
        return r.message();
    if (!find(name)) {
        m_planned << name;
        // The size is taken after the append: the first planned name gets -1, the second -2.
        // create() rebuilds the same keys as -(i + 1), so the order of m_planned must not change
        // in between.
        m_keys.insert(FoldName(name), -qint64(m_planned.size()));
    }
    return {};
}

QHash<qint64, qint64> NameIndex::create(Database& db)
{
    QHash<qint64, qint64> keys;
    for (int i = 0; i < m_planned.size(); ++i) {
        const ServiceResult r = NameListService::add(db, m_list, m_planned[i]);
        if (!r.ok())
            throw DbError(DbError::Kind::Other, r.message());
        keys.insert(-qint64(i + 1), r.key());
        m_keys.insert(FoldName(m_planned[i]), r.key());
    }
    m_planned.clear();
    return keys;
}

QStringList NameIndex::plannedNames() const
{
    QStringList out;
    for (const QString& n : m_planned)
        out << QStringLiteral("%1“%2”").arg(NameListService::definition(m_list).noun, n);
    return out;
}

std::optional<qint64> ExamOf(NameIndex& exams, const QString& name, bool createMissing, QString* why)
{
    std::optional<qint64> exam = exams.find(name);
    if (!exam && createMissing) {
        if (const QString bad = exams.plan(name); !bad.isEmpty()) {
            *why = bad;
            return std::nullopt;
        }
        // Looked up again to fetch the negative key that plan() has just stored.
        exam = exams.find(name);
    }
    if (!exam)
        *why = QStringLiteral("没有名为“%1”的考试。请先在考试信息中添加，或勾选“新建缺少的名称”（veltrane-admin 用 "
                              "--create-missing）。")
                   .arg(name);
    return exam;
}

} // namespace Import
