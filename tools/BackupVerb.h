#pragma once

#include "AdminVerb.h"

// `backup DATABASE [TARGET]`: a consistent copy of the database, also while other computers work
// on it; without TARGET into the folder "backups" beside a database file, named by date and time.
AdminVerb backupVerb();
