// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `report stats|segments|slips PATH ...`: the statistics of an exam, its 一分一段表 and its score
// slips, as the report windows make them.
AdminVerb reportVerb();
