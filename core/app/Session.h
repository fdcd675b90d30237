// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Values of the one login of this run of the program. The login window sets the first three
// once; nothing changes them afterwards (another user logs in by restarting the program).
struct Session
{
    bool LoginSucceeded = false;
    QString CurrentUserName; // as typed in the login window; on a server, as it knows its people
    QString CurrentUserLevel; // "1", "2" or "3"
};

Session& session();
// The level as a number; 0 when nobody is logged in.
int CurrentLevelNumber();
