// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder of the running program, always ending in one native separator.
QString ProgramFolder();
// Tests move the program folder to a temporary one; an empty text goes back to the real one.
void SetProgramFolderForTesting(const QString& folder);

// Whether the running program is an installed one. The install places a marker file in the share
// folder beside the program's bin folder; a program run from its build folder, or copied into a
// folder of its own, finds none.
bool RunsInstalled();

// The folder of the database Data.mdb and of UserDefault.ini, always ending in one native
// separator. Installed, it is the user's own data folder (Veltrane under $XDG_DATA_HOME,
// usually ~/.local/share/Veltrane/), made when first asked for: nobody may write beside a
// program in /usr. Otherwise it is the program's folder.
QString DataFolder();
