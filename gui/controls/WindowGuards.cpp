// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/WindowGuards.h"

#include "core/app/Session.h"
#include "gui/controls/Messages.h"

// Turns a refused permission or a DbError into a message and a false result, so callers need only
// test the result; exceptions of other types pass through GuardDb() to its caller.
bool CheckPermission(Gate gate)
{
    if (Allowed(gate))
        return true;
    ShowMessage(RefusalText(gate), MessageStyle::Information);
    return false;
}

bool GuardDb(const QString& doing, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ShowDbError(e, doing);
        return false;
    }
}

ChangeContext WindowChange(const QString& source)
{
    return ChangeContext::Here(session().CurrentUserName, source);
}
