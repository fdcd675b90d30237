// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/SessionStore.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

// Keeps the logins in one hash under m_mutex, keyed by random identifiers. open puts a session in
// after dropIdle has made room, touch renews it and hands out a copy, so that no caller holds a
// reference into the hash, and close takes it out. The key of formToken is drawn once, at
// construction, so its tokens match only within the same store object.
SessionStore::SessionStore(qint64 idleSeconds, int capacity)
    : m_idleSeconds(idleSeconds)
    , m_capacity(capacity)
    , m_formKey(randomToken())
{
}

QByteArray SessionStore::formToken(const QByteArray& formCookie) const
{
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    unsigned char key[crypto_auth_hmacsha256_KEYBYTES] = {};
    std::memcpy(key, m_formKey.constData(), std::min<std::size_t>(sizeof key, std::size_t(m_formKey.size())));
    crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(formCookie.constData()),
                           std::size_t(formCookie.size()), key);
    return QByteArray(reinterpret_cast<const char*>(mac), sizeof mac)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray SessionStore::randomToken()
{
    // sodium_init returns 1 when it has already run, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not start");
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), std::size_t(bytes.size()));
    // 32 bytes make 43 characters without padding: letters, digits, - and _, which
    // HttpText::parseCookies accepts in a value.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool SessionStore::sameToken(const QByteArray& a, const QByteArray& b)
{
    // sodium_memcmp reads the same length from both, so the sizes are compared first. Two empty
    // tokens do not match, or a missing token would pass for another missing one.
    return a.size() == b.size() && !a.isEmpty()
        && sodium_memcmp(a.constData(), b.constData(), std::size_t(a.size())) == 0;
}

void SessionStore::dropIdle(const QDateTime& now)
{
    // At most once a minute: a sweep walks every login.
    if (m_lastSweep.isValid() && m_lastSweep.secsTo(now) < 60 && m_sessions.size() < m_capacity)
        return;
    m_lastSweep = now;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->lastSeen.secsTo(now) > m_idleSeconds)
            it = m_sessions.erase(it);
        else
            ++it;
    }
    // open inserts right after this, still under the lock, so one place must be free: at a
    // capacity of 100, a store of 100 loses one login.
    while (m_sessions.size() >= m_capacity) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->lastSeen < oldest->lastSeen)
                oldest = it;
        }
        m_sessions.erase(oldest);
    }
}

QByteArray SessionStore::open(const Session& session, const QDateTime& now)
{
    const QByteArray id = randomToken();
    Session s = session;
    s.csrf = randomToken();
    s.lastSeen = now;
    QMutexLocker lock(&m_mutex);
    dropIdle(now);
    m_sessions.insert(id, s);
    return id;
}

std::optional<SessionStore::Session> SessionStore::touch(const QByteArray& id, const QDateTime& now)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    // dropIdle runs only from open, so an expired login can still be in the hash and must be
    // refused here.
    if (it->lastSeen.secsTo(now) > m_idleSeconds) {
        m_sessions.erase(it);
        return std::nullopt;
    }
    it->lastSeen = now;
    // Copied before the notice is cleared, so this caller gets the notice and the next one does
    // not.
    Session copy = *it;
    it->notice.clear();
    return copy;
}

void SessionStore::setNotice(const QByteArray& id, const QString& notice)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(id);
    if (it != m_sessions.end())
        it->notice = notice;
}

std::optional<SessionStore::Session> SessionStore::close(const QByteArray& id)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return std::nullopt;
    Session s = *it;
    m_sessions.erase(it);
    return s;
}

int SessionStore::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_sessions.size());
}
