/*
 * Wraps Qt's event delivery so that a DbError leaving a handler ends in a message and the event
 * counts as unhandled.
 */
#include "VeltraneApplication.h"

#include "Messages.h"
#include "DbError.h"

VeltraneApplication::VeltraneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool VeltraneApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError& e) {
        ShowDbError(e);
        return false;
    }
}
