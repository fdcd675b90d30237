// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <memory>

// A connection to a PostgreSQL server, not yet open; open() takes libpq's "service=NAME", or a
// postgresql:// URI.
std::unique_ptr<Engine> createPostgresEngine();
