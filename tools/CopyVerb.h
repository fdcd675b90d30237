// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `copy SOURCE TARGET`: the whole school from a file to a server database, back, or to another
// file (SchoolCopy), with each table's row count and checksum compared on both sides.
AdminVerb copyVerb();
