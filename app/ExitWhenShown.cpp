#include "ExitWhenShown.h"

#include <QCoreApplication>
#include <QEvent>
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
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}
