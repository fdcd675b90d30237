// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <mutex>

// What long work (a rebuild, a backup, an export, an import) tells while it runs, and how it
// hears that the user wants it to stop. Any thread may call any of it: the work reports from
// its own thread, the window layer shows the state (ProgressPanel reads it a few times a
// second) and passes the user's stop on.
//
// Work that can stop safely is made `stoppable`: it looks at stopRequested() between its
// steps, or has a stop handler interrupt what it is doing (a statement), and then ends leaving
// nothing half-done (its transaction rolled back, its temporary file removed).
class Progress
{
public:
    struct State
    {
        QString what; // what is being done now, for the user
        qint64 done = 0;
        qint64 steps = 0; // 0: not known how many
        bool stoppable = false;
        bool stopRequested = false;
        bool finished = false;
    };

    explicit Progress(const QString& what = {}, bool stoppable = false);

    void setStep(const QString& what, qint64 steps = 0);
    void setDone(qint64 done);
    void finish();

    void requestStop();
    bool stopRequested() const;
    // Called by requestStop() (on the thread that asks) while set; cleared with an empty one.
    // A stop asked for before the handler was set calls it at once.
    void setStopHandler(std::function<void()> handler);

    State state() const;

private:
    mutable std::mutex m_mutex;
    State m_state;
    std::function<void()> m_onStop;
};

using ProgressPtr = std::shared_ptr<Progress>;

// Sets a stop handler for as long as it lives, and clears it before what the handler reaches
// goes away.
class ProgressStopScope
{
public:
    ProgressStopScope(Progress& progress, std::function<void()> handler)
        : m_progress(progress)
    {
        m_progress.setStopHandler(std::move(handler));
    }
    ~ProgressStopScope() { m_progress.setStopHandler({}); }
    ProgressStopScope(const ProgressStopScope&) = delete;
    ProgressStopScope& operator=(const ProgressStopScope&) = delete;

private:
    Progress& m_progress;
};
