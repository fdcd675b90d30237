// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/VeltraneApplication.h"

#include "core/db/DbError.h"
#include "gui/controls/Messages.h"

#include <QtDebug>

#include <atomic>

namespace {
std::atomic<int> g_lastResorts = 0;
}

VeltraneApplication::VeltraneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool VeltraneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        // A handler that should have run through GuardDb did not: the fault is logged so that it
        // can be found, and the user is still told and may go on.
        qWarning("database failure outside GuardDb (%s): %s", receiver ? receiver->metaObject()->className() : "",
                 qUtf8Printable(e.message()));
        ++g_lastResorts;
        ShowDbError(e);
        return false;
    }
}

int VeltraneApplication::lastResortCount()
{
    return g_lastResorts.load();
}
