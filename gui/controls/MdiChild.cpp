// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/MdiChild.h"

#include <QMdiSubWindow>
#include <QPointer>

// Raises closeRequested before closing anything; a listener may delete the window, so the guarded
// pointer is checked before any member is used again.
void MdiChild::CloseWindow()
{
    QPointer<MdiChild> self(this);
    emit closeRequested();
    if (!self)
        return;
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}
