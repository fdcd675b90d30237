/*
 * Runs work on its own thread while the caller waits in a nested event loop, so the caller's
 * events are still handled. run() passes the progress to the installed display and turns the
 * worker's end into Done, Stopped or a rethrown exception. Apart from that, a registry holds stop
 * functions that stopAll() calls together.
 */
#include "BackgroundWork.h"

#include "DbError.h"
#include "clsCurrentDb.h"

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

QMap<int, std::function<void()>>& jobs()
{
    static QMap<int, std::function<void()>> j;
    return j;
}

} // namespace

void installStatusDisplay(StatusDisplay d)
{
    display() = std::move(d);
}

void track(const ProgressPtr& progress)
{
    if (display().track)
        display().track(progress);
}

void tell(const QString& text)
{
    if (display().tell)
        display().tell(text);
}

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
                // Declared after db, so it is destroyed before the connection its callback refers
                // to.
                const ProgressStopScope stop(*progress, [&db] { db.interrupt(); });
                work();
            }
        } catch (...) {
            // An exception leaving a thread function would end the program; it is kept for the
            // caller's thread to rethrow.
            failure = std::current_exception();
        }
        progress->finish();
        // Queued, so a quit posted before loop.exec() starts is still delivered once the loop
        // runs.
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
    worker.join();
    if (display().setBusy)
        display().setBusy(false);
    if (failure) {
        if (progress->stopRequested())
            return Outcome::Stopped;
        std::rethrow_exception(failure);
    }
    return Outcome::Done;
}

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
    // Emptied first, so a stop function that calls unregisterJob() cannot change the map being
    // walked.
    const QMap<int, std::function<void()>> all = std::exchange(jobs(), {});
    for (const auto& stop : all)
        stop();
}

} // namespace BackgroundWork
