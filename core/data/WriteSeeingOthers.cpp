// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/WriteSeeingOthers.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

// Reruns a write transaction that a constraint refused, up to three runs in all.
void WriteSeeingOthers(Database& db, const std::function<void()>& work, Engine::WriteKind kind)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            db.transaction(work, kind);
            return;
        } catch (const DbError& e) {
            // With an outer transaction still open the failure goes up, because a rerun here could
            // not renew what that one has read.
            if (e.kind() != DbError::Kind::Constraint || attempt == kAttempts || db.engine().inTransaction())
                throw;
        }
    }
}
