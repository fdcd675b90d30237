// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `restore BACKUP DATABASE`: puts a backup back in the place of a database file, after checking
// it, with the replaced database kept aside (DatabaseRestore).
AdminVerb restoreVerb();
