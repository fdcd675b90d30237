// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace Passwords {
namespace {

// libsodium's interactive level: about 0.2 s and 64 MiB here, a login's worth of waiting.
const unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
const size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

void initSodium()
{
    // The static runs sodium_init once per process; it returns 1 when the library is already set
    // up, so only a negative result is a failure.
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString hash(const QString& password)
{
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The result carries its own random salt and limits, so hashing one password twice gives
    // different texts; compare through matches(), not by equality.
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), kOpsLimit, kMemLimit) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1String("$argon2id$")) || stored.startsWith(QLatin1String("$argon2i$"));
}

bool matches(const QString& typed, const QVariant& stored)
{
    // Without this a null would turn into an empty text and match an empty typed password.
    if (!stored.isValid() || stored.isNull())
        return false;
    const QString s = stored.toString();
    if (!isHashed(s))
        return typed == s;
    initSodium();
    const QByteArray h = s.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

bool needsRehash(const QString& stored)
{
    if (!isHashed(stored))
        return true;
    initSodium();
    // Nonzero covers both other limits than the current ones and a text libsodium cannot parse.
    return crypto_pwhash_str_needs_rehash(stored.toLatin1().constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace Passwords
