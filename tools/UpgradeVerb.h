// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `upgrade DATABASE`: brings a database of an older version of the program to this version,
// after a copy beside it, as the program does when it opens one. A second run changes nothing.
AdminVerb upgradeVerb();
