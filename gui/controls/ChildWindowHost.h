// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class QWidget;

// The window that holds the program's child windows: the main window, or a stand-in in the
// window tests. A child reaches the host it lives in through its own parents, so that it can show
// another child window by its object name ("frmStudent"...) without knowing the main window or
// the other window's class, and nothing process-wide joins them.
class ChildWindowHost
{
public:
    virtual ~ChildWindowHost() = default;

    // The host that holds `window` (among its parents), or nullptr for a window on its own.
    static ChildWindowHost* of(const QWidget* window);

    // Brings the named child window to the front, or makes it and runs its Load() (nothing when
    // no window has that name or the load refused); then hands it `item` when that is valid
    // (MdiChild::ShowItem).
    virtual void showChild(const QString& name, const QVariant& item = {}) = 0;

    // What the named window is to show the next time it opens anew: a window open now does not
    // see it. Each call replaces what was kept; the window's Load() reads it and then sets it to
    // nothing, so that it serves one opening.
    void setOpeningItem(const QString& name, const QVariant& item);
    QVariant openingItem(const QString& name) const;

private:
    QHash<QString, QVariant> m_openingItems;
};

// Shows the named child window of the host that holds `from` (ChildWindowHost::showChild);
// nothing when `from` has no host.
void ShowChildWindow(const QWidget* from, const QString& name, const QVariant& item = {});
