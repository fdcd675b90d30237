#pragma once

#include "AdminVerb.h"

// `backup DATABASE FILE`: a consistent copy of the database, also while others write to it: a
// database file for a file, pg_dump's custom format for a server (README says how to restore).
AdminVerb backupVerb();
