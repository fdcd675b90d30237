// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A child window of the main window. The main window creates it, puts it into its client
// area (not yet shown) and calls Load(); a window that refuses (permission, a failed query)
// returns false and is destroyed without ever being shown. Activate() runs every time the
// window becomes the active child, the first showing included.
//
// Load() typically starts with CheckPermission(Gate::RecordWindows) where the window is one
// of the record windows, and ends with FillMdiClient(this).
class MdiChild : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    virtual bool Load() { return true; }
    virtual void Activate() { }
    // Shows an item another window hands over (ChildWindowHost::showChild), after Load() when
    // the window was not open yet. The item is the window's own business (a student's 学号...).
    virtual void ShowItem(const QVariant& item) { Q_UNUSED(item); }

    // Closes the window: raises closeRequested, then closes the frame that holds it inside
    // the main window (or the window itself when it has no frame).
    void CloseWindow();

signals:
    // The window asks to be closed (the toolbar's 关闭, a cancel button).
    void closeRequested();
};
