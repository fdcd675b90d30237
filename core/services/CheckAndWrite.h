#pragma once

#include "ServiceResult.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// Runs `work` (the checks of a rule and the writes they allow) as one write transaction of
// CurrentDb(), so that no other computer writes between the check and the write; returns what
// `work` returned. `work` may run more than once when the file is busy: it must only talk to
// the database, and refuse before it writes anything.
//
// When a unique key of the schema refuses a write (possible where the engine does not
// serialise writers as SQLite does), the transaction is rolled back and `onUniqueKey` is
// returned, if given; any other failure is thrown as DbError.
ServiceResult CheckAndWrite(const std::function<ServiceResult()>& work,
                            const std::optional<ServiceResult>& onUniqueKey = std::nullopt);

// Runs `work` as one write transaction of CurrentDb(), and runs it again when a unique key of the
// schema refused one of its writes: another computer wrote the same row after `work` looked
// (the server engine reports that as a refused key, not as a busy database), and the next run
// sees that row and decides anew. `work` reads before it writes, as CheckAndWrite's does; a key
// refused three times in a row is thrown as DbError.
void WriteSeeingOthers(const std::function<void()>& work);

// Inserts one row (inside CheckAndWrite's work) and returns the key the database gave it.
qint64 InsertRow(const QString& statement, const QVariantList& params);
