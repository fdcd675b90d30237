// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/ServerPassword.h"

#include <QHash>

#include <mutex>

namespace ServerPassword {

namespace {

struct State
{
    // Guards `asker` and `kept` alike.
    std::mutex mutex; // the background readers connect on threads of their own
    Asker asker;
    QHash<QString, QString> kept;
};

State& state()
{
    static State s;
    return s;
}

// One flag per thread, so a NoAskingHere on one thread does not silence the others.
thread_local bool t_noAsking = false;

} // namespace

void SetAsker(Asker asker)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().asker = std::move(asker);
}

std::optional<QString> Get(const QString& location, bool again)
{
    Asker asker;
    {
        // The asker is copied under the lock but called after it is released: it may wait long for
        // the user, and one that called Keep() would otherwise lock the same mutex twice.
        const std::lock_guard<std::mutex> lock(state().mutex);
        if (!again && state().kept.contains(location))
            return state().kept.value(location);
        asker = state().asker;
    }
    // Reached only when no kept password was returned, so a kept one is still given out while a
    // NoAskingHere lives.
    if (!asker || t_noAsking)
        return std::nullopt;
    // The answer is not stored here; that takes a call to Keep().
    return asker(location, again);
}

NoAskingHere::NoAskingHere()
    : m_before(t_noAsking)
{
    t_noAsking = true;
}

NoAskingHere::~NoAskingHere()
{
    // Puts back the earlier value instead of false, so an inner guard that ends leaves an outer
    // one in force.
    t_noAsking = m_before;
}

std::optional<QString> Kept(const QString& location)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    const auto it = state().kept.constFind(location);
    return it == state().kept.cend() ? std::nullopt : std::optional<QString>(*it);
}

void Keep(const QString& location, const QString& password)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().kept.insert(location, password);
}

void Forget(const QString& location)
{
    const std::lock_guard<std::mutex> lock(state().mutex);
    state().kept.remove(location);
}

} // namespace ServerPassword
