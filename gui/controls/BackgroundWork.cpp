// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/BackgroundWork.h"

#include "core/data/Database.h"
#include "core/db/DbError.h"

#include <QEventLoop>
#include <QMap>

#include <exception>
#include <thread>

namespace BackgroundWork {

namespace {

StatusDisplay& display()
{
    static StatusDisplay d;
    return d;
}

// What was tracked and told before a main window was there to show it (work begun at the start).
struct Pending
{
    QList<ProgressPtr> tracked;
    QString told;
};

// Filled by track() and tell() while the display lacks the matching function, and emptied by
// installStatusDisplay().
Pending& pending()
{
    static Pending p;
    return p;
}

QMap<int, std::function<void()>>& jobs()
{
    static QMap<int, std::function<void()>> j;
    return j;
}

} // namespace

void installStatusDisplay(StatusDisplay d)
{
    display() = std::move(d);
    // Taken out in one step, so nothing waiting is shown twice.
    const Pending waiting = std::exchange(pending(), {});
    if (display().track) {
        for (const ProgressPtr& p : waiting.tracked)
            if (!p->state().finished)
                display().track(p);
    }
    if (display().tell && !waiting.told.isEmpty())
        display().tell(waiting.told);
}

void track(const ProgressPtr& progress)
{
    if (display().track)
        display().track(progress);
    else
        pending().tracked << progress;
}

void tell(const QString& text)
{
    if (display().tell)
        display().tell(text);
    else
        pending().told = text;
}

// The worker runs the work while a local event loop keeps this thread handling events. The
// exception is stored by the worker and read only after the join.
Outcome run(const ProgressPtr& progress, const std::function<void()>& work, const DatabaseLocation& location)
{
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            if (location.isEmpty()) {
                work();
            } else {
                ThreadDatabase db(location);
                // Declared after db and so destroyed before it, while the connection its callback
                // uses still exists.
                const ProgressStopScope stop(*progress, [&db] { db.interrupt(); });
                work();
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // Must come before the quit, because the check after the loop takes an unfinished progress
        // to mean that the program is ending.
        progress->finish();
        // Queued, so the quit runs in the loop's thread and is not lost when the work ends before
        // exec() begins.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    track(progress);
    if (display().setBusy)
        display().setBusy(true);
    loop.exec();
    // The loop also ends when the program does: the work is asked to stop then.
    if (!progress->state().finished)
        progress->requestStop();
    // The worker uses this function's locals by reference, so it must end before they go.
    worker.join();
    if (display().setBusy)
        display().setBusy(false);
    if (failure) {
        // Any exception after a requested stop counts as Stopped; work that completes despite the
        // request still gives Done.
        if (progress->stopRequested())
            return Outcome::Stopped;
        std::rethrow_exception(failure);
    }
    return Outcome::Done;
}

// Ids count up from 1 and are not reused, so a late unregisterJob() cannot remove another job.
int registerJob(std::function<void()> stop)
{
    static int next = 0;
    jobs().insert(++next, std::move(stop));
    return next;
}

void unregisterJob(int id)
{
    jobs().remove(id);
}

void stopAll()
{
    // The list is emptied first, so a stop that calls unregisterJob() does not change the map
    // being walked.
    const QMap<int, std::function<void()>> all = std::exchange(jobs(), {});
    for (const auto& stop : all)
        stop();
}

} // namespace BackgroundWork
