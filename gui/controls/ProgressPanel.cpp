// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ProgressPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QToolButton>

namespace {

// Shows one running piece of work at a time in a row of text, bar and stop button that stays
// hidden otherwise. watch() adds work to a list and starts a timer; each tick runs refresh(),
// which drops finished work, picks what to show and sets the widgets from its state. The timer
// stops once the list is empty, until watch() starts it again.
constexpr int kPollMs = 100;

} // namespace

ProgressPanel::ProgressPanel(QWidget* parent)
    : QWidget(parent)
    , m_what(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_stop(new QToolButton(this))
    , m_poll(new QTimer(this))
{
    setObjectName(QStringLiteral("progressPanel"));
    m_what->setObjectName(QStringLiteral("progressText"));
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setFixedWidth(160);
    m_bar->setTextVisible(false);
    m_stop->setObjectName(QStringLiteral("progressStop"));
    m_stop->setText(QStringLiteral("取消"));
    m_stop->setToolTip(QStringLiteral("停止这项工作；已经完成的部分不会留下一半"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_what);
    row->addWidget(m_bar);
    row->addWidget(m_stop);
    hide();

    m_poll->setInterval(kPollMs);
    connect(m_poll, &QTimer::timeout, this, &ProgressPanel::refresh);
    connect(m_stop, &QToolButton::clicked, this, [this] {
        if (m_shown)
            m_shown->requestStop();
        // Redraws at once, so the button goes grey without waiting for the next tick.
        refresh();
    });
}

void ProgressPanel::watch(const ProgressPtr& progress)
{
    if (!progress)
        return;
    Watched w { progress, {} };
    // The delay counts from this call, not from the start of the work.
    w.since.start();
    m_watched << w;
    if (!m_poll->isActive())
        m_poll->start();
}

ProgressPtr ProgressPanel::shown() const
{
    return m_shown;
}

void ProgressPanel::refresh()
{
    m_watched.removeIf([](const Watched& w) { return w.progress->state().finished; });
    m_shown.reset();
    Progress::State state;
    // The list keeps the order of the watch() calls, so the earliest entry that is old enough wins
    // and later work waits its turn.
    for (const Watched& w : std::as_const(m_watched)) {
        if (w.since.elapsed() >= kShowAfterMs) {
            m_shown = w.progress;
            state = w.progress->state();
            break;
        }
    }
    if (m_watched.isEmpty())
        m_poll->stop();
    if (!m_shown) {
        hide();
        return;
    }
    m_what->setText(state.stopRequested ? state.what + QStringLiteral("（正在停止……）") : state.what);
    if (state.steps > 0) {
        // A bar counts in int; steps of a million rows and more are scaled down.
        const qint64 scale = state.steps > 1000000 ? state.steps / 1000000 + 1 : 1;
        // With 2,500,000 steps the scale is 2 + 1 = 3, so the range ends at 833,333 and 1,250,000
        // steps done give 416,666.
        m_bar->setRange(0, int(state.steps / scale));
        m_bar->setValue(int(qMin(state.done, state.steps) / scale));
    } else {
        m_bar->setRange(0, 0);
    }
    m_stop->setVisible(state.stoppable);
    m_stop->setEnabled(!state.stopRequested);
    show();
}
