// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/Engine.h"

#include <functional>

class Database;

// Runs `work` as one write transaction of `db`, and runs it again when a unique key of the
// schema refused one of its writes: another computer wrote the same row after `work` looked
// (the server engine reports that as a refused key, not as a busy database), and the next run
// sees that row and decides anew. `work` reads before it writes, as CheckAndWrite's does; a key
// refused three times in a row is thrown as DbError.
void WriteSeeingOthers(Database& db, const std::function<void()>& work,
                       Engine::WriteKind kind = Engine::WriteKind::Rules);
