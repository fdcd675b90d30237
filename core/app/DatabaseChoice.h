// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QStringList>

// Which database the program works with, decided once when it starts: the command line
// (`--database PATH`, `-d PATH`, `--database=PATH`; PATH may name a server, see
// DatabaseLocation), else the location remembered in the settings file (key DataBaseFilePath)
// when it is a server or a file that is there, else Data.mdb in DataFolder() (beside the
// program, or the user's data folder when installed) when it exists. When none of these names
// one, the window layer asks the user in its first-start window (ChooseDatabaseLocation).
namespace DatabaseChoice {

// The location the command line names, empty when it names none. `arguments` without the
// program's name.
DatabaseLocation fromArguments(const QStringList& arguments);
// The location without asking anybody; empty when the user must be asked.
DatabaseLocation find(const QStringList& arguments);
// Remembers a location the user named, for the next start. One longer than the settings file
// gives back whole is not remembered (the next start asks again rather than open a shortened one).
void remember(const DatabaseLocation& location);
// The locations somebody logged in to before, the latest first (at most kUsedKept; keys
// UsedDatabase1… of the settings file), for the login window to offer.
QList<DatabaseLocation> usedBefore();
constexpr int kUsedKept = 8;
// Once somebody has logged in to `location`: it comes first among those used before.
void rememberUsed(const DatabaseLocation& location);
// Once the user has logged in: the location the command line named, which the program opened, is
// remembered, so that the next start opens it without the option.
void rememberGiven(const QStringList& arguments);
// Where the program looks for a database when nothing names one, and the example of a location
// shown when the user is asked: Data.mdb in the data folder.
QString examplePath();
// The file remembered in the settings file when it is no longer there; empty when none is
// remembered, or it is a server, or it is there.
QString rememberedFileGone();
// Where the first-start window makes a demo school: 示范学校.mdb in the data folder, or when a
// file of that name is there, 示范学校2.mdb, 示范学校3.mdb… the first that is not.
QString demoSchoolPath();
QString newDemoSchoolPath();

} // namespace DatabaseChoice
