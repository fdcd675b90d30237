// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DbError.h"

#include <optional>
#include <type_traits>

// The first statement that failed inside the open transaction. On either engine such a failure
// fails the whole transaction (the server refuses every later statement of it anyway): commit
// reports it again and saves nothing, so that no caller commits half of its work believing it
// whole. The engines record failures through run() and ask before they commit.
class TransactionFailure
{
public:
    // Runs `work`; a DbError it throws while `inTransaction()` still holds is recorded.
    template <typename InTransaction, typename Work>
    std::invoke_result_t<Work> run(InTransaction&& inTransaction, Work&& work)
    {
        try {
            return work();
        } catch (const DbError& e) {
            if (!m_failure && inTransaction())
                m_failure = e;
            throw;
        }
    }

    bool failed() const { return m_failure.has_value(); }
    const DbError& failure() const { return *m_failure; }
    // The recorded failure, forgotten here.
    std::optional<DbError> take() { return std::exchange(m_failure, std::nullopt); }
    void clear() { m_failure.reset(); }

private:
    std::optional<DbError> m_failure;
};
