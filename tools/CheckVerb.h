// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `check PATH`: the engine's integrity check, and every table, column and view of the schema.
AdminVerb checkVerb();
