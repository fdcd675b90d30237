// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `backup DATABASE [TARGET]`: a consistent copy of the database, also while other computers work
// on it: a database file for a file, without TARGET into the folder "backups" beside it, named by
// date and time; pg_dump's custom format for a server, into TARGET (docs/server.md says how to restore).
AdminVerb backupVerb();
