// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

// Adds "-" + AppBanner() to the caption of every open window (top-level windows and the
// main window's children) whose caption does not carry it yet.
void ApplyTitleBanner();

// Moves a child window to the top left of the main window's client area, gives it the whole
// area, then ApplyTitleBanner(). Works on the QMdiSubWindow that holds `child`. A window whose
// size the user changed gets that size instead (as far as the area holds it): the size it has
// when it closes is remembered for the user (WindowStateStore), when it is not the one given.
void FillMdiClient(QWidget* child);
// Remembers the size of an open child window now, as its closing would (the program ending).
void RememberChildSize(QWidget* child);

// -1 keeps the window above all others, -2 ends that; other flags do nothing.
void SetTopMost(QWidget* window, int flag);
