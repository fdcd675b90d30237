// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/RecordSetLoader.h"

#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/db/BusyRetry.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <mutex>

// Shared by the loader and its thread. The engine is reachable (for interrupt) only while the
// thread reads with it.
struct RecordSetLoader::Job
{
    std::mutex mutex;
    Engine* reading = nullptr;
    bool cancelled = false;
    std::unique_ptr<ResultTable> rows;
    std::optional<DbError> error;
    ProgressPtr progress; // what the status bar shows of the load
};

RecordSetLoader::RecordSetLoader(QObject* parent)
    : QObject(parent)
{
}

RecordSetLoader::~RecordSetLoader()
{
    if (m_job && m_job->progress)
        m_job->progress->finish();
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void RecordSetLoader::setProgressText(const QString& what)
{
    m_progressText = what;
}

void RecordSetLoader::start(const QString& statement)
{
    const QString sql = CurrentDb().selectText(statement);
    start([sql](Engine& engine) { return engine.query(sql, {}); });
}

void RecordSetLoader::start(Reader read)
{
    Database& db = CurrentDb();
    db.engine(); // a database that cannot be opened is the caller's failure, not the thread's
    m_next = Request { db.Location(), std::move(read) };
    if (!m_thread.joinable())
        launch();
}

void RecordSetLoader::cancel()
{
    m_next.reset();
    if (!m_job)
        return;
    const std::lock_guard<std::mutex> lock(m_job->mutex);
    m_job->cancelled = true;
    if (m_job->reading)
        m_job->reading->interrupt();
}

void RecordSetLoader::launch()
{
    const Request request = *m_next;
    m_next.reset();
    auto job = std::make_shared<Job>();
    m_job = job;
    if (!m_progressText.isEmpty())
        job->progress = std::make_shared<Progress>(m_progressText);
    m_thread = std::thread([this, job, request] {
        // The program's own connection serves the window's thread; this one serves this thread
        // alone, as a connection must.
        std::unique_ptr<Engine> engine;
        try {
            engine = createEngine(request.location);
        } catch (const DbError& e) {
            job->error = e;
        }
        // Reachable for cancel() before the file is opened: opening reads it too, and waits
        // for a lock another computer holds.
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            if (!job->cancelled)
                job->reading = engine.get();
        }
        const auto wanted = [&job] {
            const std::lock_guard<std::mutex> lock(job->mutex);
            return job->reading && !job->cancelled;
        };
        try {
            if (wanted())
                engine->open(request.location.text(), Engine::OpenMode::BackgroundRead);
            // The whole read again while the file is busy, as CurrentDb does; a load cancelled
            // between two attempts reads no more, one cancelled while it reads is interrupted.
            job->rows = BusyRetry::run(
                [&]() -> std::unique_ptr<ResultTable> { return wanted() ? request.read(*engine) : nullptr; });
        } catch (const DbError& e) {
            job->error = e;
        }
        {
            const std::lock_guard<std::mutex> lock(job->mutex);
            job->reading = nullptr;
        }
        engine.reset();
        // Delivered on the loader's thread; the loader waits for this thread before it goes,
        // and an event still queued for it then is dropped with it.
        QMetaObject::invokeMethod(
            this, [this, job] { finished(job); }, Qt::QueuedConnection);
    });
    if (job->progress)
        emit started(job->progress);
}

void RecordSetLoader::finished(const std::shared_ptr<Job>& job)
{
    if (m_thread.joinable())
        m_thread.join();
    if (job->progress)
        job->progress->finish();
    if (job == m_job)
        m_job.reset();
    bool cancelled;
    {
        const std::lock_guard<std::mutex> lock(job->mutex);
        cancelled = job->cancelled;
    }
    // The next load starts before the rows are handed on: a slot that asks again finds a load
    // running and is merged into it.
    if (m_next)
        launch();
    if (cancelled)
        return;
    if (job->error)
        emit failed(*job->error);
    else if (job->rows)
        emit loaded(RecordSet::ReadOnly(std::move(job->rows)));
}
