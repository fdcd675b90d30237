// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/DailyBackupRunner.h"

#include "core/backup/DailyBackup.h"
#include "core/base/AtomicFile.h"
#include "core/db/DbError.h"
#include "gui/controls/BackgroundWork.h"

#include <QDate>
#include <QDir>

// Runs DailyBackup::RunIfDue() on a thread started by the constructor and brings the resulting
// text back to the object's own thread. The worker reports through the shared m_progress, marks it
// finished and then queues finished(), whose handler passes any text to BackgroundWork. stop()
// requests the end and joins, so the worker is done with `this` before the object goes.
DailyBackupRunner::DailyBackupRunner(const DatabaseLocation& location, QObject* parent)
    : QObject(parent)
    , m_progress(std::make_shared<Progress>(QStringLiteral("正在进行今天的自动备份……"), true))
{
    connect(this, &DailyBackupRunner::finished, this, [](const QString& text) {
        if (!text.isEmpty())
            BackgroundWork::tell(text);
    });
    const QDate today = QDate::currentDate();
    m_thread = std::thread([this, location, today] {
        QString told;
        try {
            const DailyBackup::Result r = DailyBackup::RunIfDue(location, today, m_progress.get());
            if (r.outcome == DailyBackup::Result::Outcome::Made)
                told = QStringLiteral("今天的自动备份已完成：%1").arg(QDir::toNativeSeparators(r.path));
            if (const QString removed = AtomicFile::describeRemoved(r.removedStale); !removed.isEmpty())
                told = told.isEmpty() ? removed : told + QStringLiteral("；") + removed;
        } catch (const DbError& e) {
            // A stop is the user's own doing; anything else they must hear of.
            if (!m_progress->stopRequested())
                told = QStringLiteral("今天的自动备份没有完成：%1")
                           .arg(DescribeDbError(e).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        }
        m_progress->finish();
        QMetaObject::invokeMethod(
            this, [this, told] { emit finished(told); }, Qt::QueuedConnection);
    });
    BackgroundWork::track(m_progress);
    m_job = BackgroundWork::registerJob([this] { stop(); });
}

DailyBackupRunner::~DailyBackupRunner()
{
    // Unregistered first, so the registered callback cannot call stop() on an object already gone.
    BackgroundWork::unregisterJob(m_job);
    stop();
}

void DailyBackupRunner::stop()
{
    // Makes a repeated stop() harmless: after the join the thread is no longer joinable.
    if (!m_thread.joinable())
        return;
    m_progress->requestStop();
    m_thread.join();
}

bool DailyBackupRunner::isRunning() const
{
    return !m_progress->state().finished;
}
