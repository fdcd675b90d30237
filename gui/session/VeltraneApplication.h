// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The program's application object. Every handler that touches the database runs through
// GuardDb; a database failure that one lets through all the same is caught here as a last
// resort, as the event that caused it returns to the event loop: it is logged, the user sees
// the description in a box, and the program goes on.
class VeltraneApplication : public QApplication
{
    Q_OBJECT
public:
    VeltraneApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // How many failures reached the last resort in this run: none should (the main window's
    // tests check that after each of theirs).
    static int lastResortCount();
};
