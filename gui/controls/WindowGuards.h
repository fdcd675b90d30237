// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/ChangeContext.h"
#include "core/app/Permissions.h"
#include "core/db/DbError.h"

#include <QString>
#include <functional>

// The one permission check of the windows: true when the session's level passes `gate`,
// otherwise the gate's refusal (information icon) and false. Record windows call it with
// Gate::RecordWindows first thing in Load() and return false when it refuses.
bool CheckPermission(Gate gate);

// Runs `work`; a DbError it throws is shown (ShowDbError with `doing`: the banner as title, what
// the user was doing, DescribeDbError) and false returned. This is the windows' one way to show
// a database failure: every handler that touches the database runs through it.
bool GuardDb(const QString& doing, const std::function<void()>& work);

// Who changes marks from a window: the session's login on this computer, through `source` (the
// window's caption, or what it imports).
ChangeContext WindowChange(const QString& source);
