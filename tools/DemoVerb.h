// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/AdminVerb.h"

// `demo PATH [--scale small|medium|large|district] [--seed N]`: a new database with a demo school and
// the user "admin" with a generated password, printed once.
AdminVerb demoVerb();
