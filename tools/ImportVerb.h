// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `import students|marks DATABASE FILE [options]`: students or marks from a spreadsheet, checked
// row by row and written all or nothing, with the same summary and report as the import windows.
AdminVerb importVerb();
