#pragma once

#include "core/db/DatabaseLocation.h"

#include <QStringList>

// Which database the program works with, decided once when it starts: the command line
// (`--database PATH`, `-d PATH`, `--database=PATH`; PATH may name a server, see
// DatabaseLocation), else the location remembered in the settings file (key DataBaseFilePath)
// when it is a server or a file that is there, else Data.mdb in DataFolder() (beside the
// program, or the user's data folder when installed) when it exists. When none of these names
// one, the window layer asks the user (ChooseDatabaseLocation).
namespace DatabaseChoice {

// The location the command line names, empty when it names none. `arguments` without the
// program's name.
DatabaseLocation fromArguments(const QStringList& arguments);
// The location without asking anybody; empty when the user must be asked.
DatabaseLocation find(const QStringList& arguments);
// Remembers a location the user named, for the next start.
void remember(const DatabaseLocation& location);
// The example shown when the user is asked and nothing is known yet: a file on a server.
QString examplePath();

} // namespace DatabaseChoice
