// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace Passwords {

// The stored form of a password: argon2id in libsodium's text form, which names the scheme
// and carries the salt and the work parameters.
QString hash(const QString& password);
// Whether a stored value is in the hashed form (rather than a password stored as entered).
bool isHashed(const QString& stored);
// Whether the typed password matches a stored value: a null value matches nothing, a hashed
// one is checked with its own salt and parameters, any other is compared exactly.
bool matches(const QString& typed, const QVariant& stored);
// Whether the stored value should be replaced by a fresh hash after a successful login:
// it is stored as entered, or hashed with weaker parameters than today's.
bool needsRehash(const QString& stored);

} // namespace Passwords
