// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"
#include "core/db/Engine.h"

#include <memory>

// Which engine serves a location: the one place above both engines that knows them all.

// The engine that serves `location`, not yet open.
std::unique_ptr<Engine> createEngine(const DatabaseLocation& location);
// createEngine(location), opened.
std::unique_ptr<Engine> openEngine(const DatabaseLocation& location, Engine::OpenMode mode = Engine::OpenMode::Normal);
