// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/CheckAndWrite.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

// Runs a rule's checks and writes in one transaction and turns a constraint failure into the
// caller's prepared answer; InsertRow serves the writes that need the new row's key.
ServiceResult CheckAndWrite(Database& db, const std::function<ServiceResult()>& work,
                            const std::optional<ServiceResult>& onUniqueKey, Engine::WriteKind kind)
{
    ServiceResult result;
    try {
        // Each run of `work` overwrites the result, so the last run's answer is returned.
        db.transaction([&] { result = work(); }, kind);
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Constraint && onUniqueKey)
            return *onUniqueKey;
        throw;
    }
    return result;
}

qint64 InsertRow(Database& db, const QString& statement, const QVariantList& params)
{
    db.execute(statement, params);
    return db.engine().lastInsertKey();
}
