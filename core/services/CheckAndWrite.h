// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"
#include "core/services/ServiceResult.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Database;

// Runs `work` (the checks of a rule and the writes they allow) as one write transaction of
// `db`, so that no other computer writes between the check and the write; returns what
// `work` returned. `work` may run more than once when the file is busy: it must only talk to
// the database, and refuse before it writes anything.
//
// When a unique key of the schema refuses a write (possible where the engine does not
// serialise writers as SQLite does), the transaction is rolled back and `onUniqueKey` is
// returned, if given; any other failure is thrown as DbError.
ServiceResult CheckAndWrite(Database& db, const std::function<ServiceResult()>& work,
                            const std::optional<ServiceResult>& onUniqueKey = std::nullopt,
                            Engine::WriteKind kind = Engine::WriteKind::Rules);

// Inserts one row (inside CheckAndWrite's work) and returns the key the database gave it.
qint64 InsertRow(Database& db, const QString& statement, const QVariantList& params);
