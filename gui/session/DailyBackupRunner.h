// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/Progress.h"
#include "core/db/DatabaseLocation.h"

#include <QObject>

#include <thread>

// Makes today's automatic backup of the database (DailyBackup) on a thread of its own as the
// program starts, so that the start never waits for it. What came of it shows in the main
// window's status bar (BackgroundWork); its progress too, with 取消, when it takes longer than
// half a second. Stopped and waited for when the program ends, or when this object goes.
class DailyBackupRunner : public QObject
{
    Q_OBJECT
public:
    explicit DailyBackupRunner(const DatabaseLocation& location, QObject* parent = nullptr);
    ~DailyBackupRunner() override;

    // Stops the backup (it leaves nothing behind) and waits for its thread.
    void stop();
    bool isRunning() const;

signals:
    // On the window's thread, once the backup has ended; `text` is what the status bar says.
    void finished(const QString& text);

private:
    ProgressPtr m_progress;
    std::thread m_thread;
    int m_job = 0;
};
