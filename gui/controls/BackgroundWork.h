// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/Progress.h"
#include "core/db/DatabaseLocation.h"

#include <QString>

#include <functional>

// Long work beside the windows, and the main window's status bar that shows it.
namespace BackgroundWork {

// Where long work shows its progress and where its outcome is told: the main window's status
// bar, installed by the main window (an empty display uninstalls it). What is tracked or told
// while there is none (work begun as the program starts) is shown once one is installed.
struct StatusDisplay
{
    std::function<void(const ProgressPtr&)> track;
    std::function<void(const QString&)> tell;
    // On while the user waits for work run(): the main window's menus and toolbar are off.
    std::function<void(bool)> setBusy;
};
void installStatusDisplay(StatusDisplay display);
void track(const ProgressPtr& progress);
// A line that stays in the status bar until the next one: what long work came to.
void tell(const QString& text);

enum class Outcome { Done, Stopped };

// Runs `work` on a thread of its own and returns when it has ended; meanwhile the windows handle
// their events, so they repaint and stay usable, and after half a second the progress shows in
// the status bar. With a location, CurrentDb() in the work is a connection of its own there
// (ThreadDatabase), which a stop of a stoppable progress interrupts. Work that stops on request
// throws (an interrupted statement does); it gives Stopped, and work that ended gives Done. A
// DbError of the work that nobody asked for is thrown here.
Outcome run(const ProgressPtr& progress, const std::function<void()>& work,
            const DatabaseLocation& location = DatabaseLocation());

// Work that goes on after the window that started it, such as the daily backup: `stop` asks it
// to stop and waits until it has. stopAll() runs every one still registered, before the program
// ends. unregisterJob() with the id registerJob() gave.
int registerJob(std::function<void()> stop);
void unregisterJob(int id);
void stopAll();

} // namespace BackgroundWork
