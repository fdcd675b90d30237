// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <memory>

// A connection to a database file, not yet open.
std::unique_ptr<Engine> createSqliteEngine();
