// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QStringList>

// The database the program starts with (DatabaseChoice::find); when nothing names one, the
// first-start window (FirstStartDialog) makes or finds one, and the choice is remembered. Leaving
// that window ends the program without a message. `arguments` without the program's name.
DatabaseLocation ChooseDatabaseLocation(const QStringList& arguments);

// Makes the database ready before anyone logs in: an older file is upgraded (after a copy
// beside it, and the user is told), and CurrentDb is pointed at it. A server whose people log in
// with logins of their own is only chosen: the login connects (LoginCheck::PersonalLogins). A database the program
// cannot work with (missing, a folder, not its own, newer, or older and not to be upgraded
// now) is explained in a message and false comes back: the program ends.
bool OpenDatabaseAtStart(const DatabaseLocation& location);
