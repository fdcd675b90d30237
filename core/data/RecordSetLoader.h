// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/Progress.h"
#include "core/data/RecordSet.h"
#include "core/db/DatabaseLocation.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class DbError;
class Engine;

// Fetches a result on a connection and a thread of its own, so that a window stays responsive
// while a large result is read (every mark of a school takes a few tenths of a second). The
// rows arrive through loaded(), on the loader's own thread, as a read-only result set fetched
// whole, like openRecordSet's; a failure arrives through failed() with the engine's words.
//
// A load asked for while one runs is never lost: the running one still delivers its rows, and
// then the newest request runs (requests made meanwhile are one load), so the last rows that
// arrive were read after the last start().
class RecordSetLoader : public QObject
{
    Q_OBJECT
public:
    explicit RecordSetLoader(QObject* parent = nullptr);
    // Stops a running load at once and waits for its thread.
    ~RecordSetLoader() override;

    // Reads `statement` (what openRecordSet takes) from the file CurrentDb() is connected to.
    // Throws DbError when CurrentDb() cannot connect.
    void start(const QString& statement);
    // The same with rows that `read` makes on the loader's connection (it may run several
    // statements); it throws DbError as the engine does.
    using Reader = std::function<std::unique_ptr<ResultTable>(Engine&)>;
    void start(Reader read);
    // Stops the running load and forgets the one asked for; nothing more is delivered. The
    // load's read lock is gone a moment later: a window stops its own read before it writes,
    // since the file takes a write only while nobody reads it.
    void cancel();
    // Whether rows are still to come.
    bool isLoading() const { return m_thread.joinable() || m_next.has_value(); }
    // With a text, every load has a Progress saying it (started() hands it on), which ends with
    // the load.
    void setProgressText(const QString& what);

signals:
    void started(const ProgressPtr& progress);
    void loaded(const RecordSetPtr& rows);
    void failed(const DbError& error);

private:
    struct Request
    {
        DatabaseLocation location;
        Reader read;
    };
    struct Job;

    void launch();
    void finished(const std::shared_ptr<Job>& job);

    std::thread m_thread;
    std::shared_ptr<Job> m_job; // the running load
    std::optional<Request> m_next;
    QString m_progressText;
};
