/*
 * Wraps a rule's checks and writes in one database transaction and deals with refused unique keys:
 * one wrapper can turn them into a prepared answer, the other runs the work again.
 */
#include "CheckAndWrite.h"

#include "DbError.h"
#include "Engine.h"
#include "clsCurrentDb.h"

ServiceResult CheckAndWrite(const std::function<ServiceResult()>& work, const std::optional<ServiceResult>& onUniqueKey)
{
    ServiceResult result;
    try {
        CurrentDb().Transaction([&] { result = work(); });
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::Constraint && onUniqueKey)
            return *onUniqueKey;
        throw;
    }
    return result;
}

void WriteSeeingOthers(const std::function<void()>& work)
{
    constexpr int kAttempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            CurrentDb().Transaction(work);
            return;
        } catch (const DbError& e) {
            // A transaction still open here belongs to a caller and cannot be restarted from
            // inside, so the refusal goes up at once.
            if (e.kind() != DbError::Kind::Constraint || attempt == kAttempts || CurrentDb().engine().inTransaction())
                throw;
        }
    }
}

qint64 InsertRow(const QString& statement, const QVariantList& params)
{
    CurrentDb().ExeSql(statement, params);
    return CurrentDb().engine().lastInsertKey();
}
