// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Session.h"

// Keeps the login in one function-local static, built on first use.
Session& session()
{
    static Session s;
    return s;
}

int CurrentLevelNumber()
{
    return session().CurrentUserLevel.trimmed().toInt();
}
