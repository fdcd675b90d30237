// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ChildWindowHost.h"

#include <QWidget>

// Finds the nearest host by walking from a window up through its parents, starting with the window
// itself. The host also keeps one opening item per window name, where an invalid item clears the
// entry and a missing one reads as invalid.
ChildWindowHost* ChildWindowHost::of(const QWidget* window)
{
    for (const QWidget* w = window; w; w = w->parentWidget()) {
        if (auto* host = dynamic_cast<ChildWindowHost*>(const_cast<QWidget*>(w)))
            return host;
    }
    return nullptr;
}

void ChildWindowHost::setOpeningItem(const QString& name, const QVariant& item)
{
    if (item.isValid())
        m_openingItems.insert(name, item);
    else
        m_openingItems.remove(name);
}

QVariant ChildWindowHost::openingItem(const QString& name) const
{
    return m_openingItems.value(name);
}

void ShowChildWindow(const QWidget* from, const QString& name, const QVariant& item)
{
    if (ChildWindowHost* host = ChildWindowHost::of(from))
        host->showChild(name, item);
}
