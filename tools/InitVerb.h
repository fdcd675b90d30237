// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `init PATH [--password-file F]`: a new, empty database with the schema and the user "admin".
AdminVerb initVerb();
