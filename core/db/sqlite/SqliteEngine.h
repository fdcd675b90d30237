#pragma once

#include "core/db/Engine.h"

#include <memory>

// A connection to a database file, not yet open.
std::unique_ptr<Engine> createSqliteEngine();
