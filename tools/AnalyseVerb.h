// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `analyse KIND PATH ...`: the analyses of the four score windows on a database file, printed
// exactly as the windows show them.
AdminVerb analyseVerb();
