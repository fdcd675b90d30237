// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// The logins of the web service, in the service's memory only (a restart logs everyone out): a
// teacher's or a parent's, each under an identifier of 256 random bits that only the login cookie
// carries (HttpOnly, Secure, SameSite=Strict), with a token of its own for its forms (CSRF). A
// login ends after `idle` without a request, when it is ended, or when the store is full and it
// is the one seen longest ago. Safe from any thread.
class SessionStore
{
public:
    enum class Kind { Teacher, Parent };
    struct Session
    {
        Kind kind = Kind::Teacher;
        QString user; // a teacher's user name as the database spells it
        qint64 student = 0; // a parent's student
        QByteArray csrf;
        QDateTime lastSeen;
        QString notice; // shown once on the next page (a save's counts)
    };

    SessionStore(qint64 idleSeconds, int capacity);

    // A new login; returns its identifier.
    QByteArray open(const Session& session, const QDateTime& now);
    // The login of `id`, seen now; nothing when there is none or it has been idle too long.
    std::optional<Session> touch(const QByteArray& id, const QDateTime& now);
    void setNotice(const QByteArray& id, const QString& notice);
    // Ends one login; returns the session it was.
    std::optional<Session> close(const QByteArray& id);
    int size() const;

    // The token of a login form (before any login): bound to the random identifier of the browser's
    // form cookie by a keyed hash with a secret of this run, so that no store is needed for it.
    QByteArray formToken(const QByteArray& formCookie) const;

    // A random identifier or token: 32 bytes as base64url.
    static QByteArray randomToken();
    // Compares two tokens in a time that does not depend on where they differ.
    static bool sameToken(const QByteArray& a, const QByteArray& b);

private:
    void dropIdle(const QDateTime& now);

    const qint64 m_idleSeconds;
    const int m_capacity;
    mutable QMutex m_mutex;
    QHash<QByteArray, Session> m_sessions;
    QDateTime m_lastSweep;
    QByteArray m_formKey;
};
