// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ExitWhenShown.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

void ExitWhenShown::installIfAsked(QWidget* window)
{
    if (qEnvironmentVariable("VELTRANE_EXIT_WHEN_SHOWN") != QLatin1String("1"))
        return;
    window->installEventFilter(new ExitWhenShown(window));
}

bool ExitWhenShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_seen) {
        m_seen = true;
        // After the paint event the window's contents still have to reach the screen; the
        // next turn of the event loop comes after that.
        QTimer::singleShot(0, this, [] {
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("VELTRANE_SHOWN %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            // The peak memory so far, where the system tells it (Linux).
            QFile status(QStringLiteral("/proc/self/status"));
            if (status.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : status.readAll().split('\n'))
                    if (line.startsWith("VmHWM:"))
                        std::printf("%s\n", line.constData());
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}
