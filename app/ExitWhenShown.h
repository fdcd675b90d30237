// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// The start-up probe of the benchmark (bench/): with VELTRANE_EXIT_WHEN_SHOWN=1 in the
// environment, once the login window has painted itself the program prints
// "VELTRANE_SHOWN <monotonic clock in ns>" and its peak memory ("VmHWM: ...") on stdout and
// ends, without anyone logging in.
// Without the variable it does nothing.
class ExitWhenShown : public QObject
{
    Q_OBJECT
public:
    static void installIfAsked(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool m_seen = false;
};
