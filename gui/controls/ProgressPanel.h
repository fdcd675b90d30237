// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/Progress.h"

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class QLabel;
class QProgressBar;
class QTimer;
class QToolButton;

// The progress area of the main window's status bar: what long work is doing, how far it got
// (a moving bar when the number of steps is not known) and, for work that can stop safely, a
// "取消" button. Work shows here only once it has run for half a second; quick work never
// appears. It reads the work's Progress a few times a second, from the window's thread.
class ProgressPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ProgressPanel(QWidget* parent = nullptr);

    void watch(const ProgressPtr& progress);
    // The work shown now; null when none is.
    ProgressPtr shown() const;

    static constexpr int kShowAfterMs = 500;

private:
    struct Watched
    {
        ProgressPtr progress;
        QElapsedTimer since;
    };

    void refresh();

    QList<Watched> m_watched;
    ProgressPtr m_shown;
    QLabel* m_what;
    QProgressBar* m_bar;
    QToolButton* m_stop;
    QTimer* m_poll;
};
