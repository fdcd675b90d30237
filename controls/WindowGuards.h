#pragma once

#include "DbError.h"
#include "Permissions.h"

#include <QString>
#include <functional>

// The one permission check of the windows: true when the session's level passes `gate`,
// otherwise the gate's refusal (information icon) and false. Record windows call it with
// Gate::RecordWindows first thing in Load() and return false when it refuses.
bool CheckPermission(Gate gate);

// Runs `work`; a DbError it throws is shown (ShowDbError with `doing`) and false returned.
// Every handler that touches the database runs through this or the application's catch-all.
bool GuardDb(const QString& doing, const std::function<void()>& work);
