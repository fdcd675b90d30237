// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `log DATABASE [--since YYYY-MM-DD] [--student NO] [--exam NAME]`: the record of mark changes,
// newest first, as tab-separated lines after a heading line.
AdminVerb logVerb();
