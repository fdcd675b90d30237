// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/app/Permissions.h"
#include "gui/controls/MdiChild.h"

#include <optional>

// Stands in for a child window of the main window in the main window's tests: it carries the
// window's caption, checks the window's permission gate at load and fits itself into the
// main window like the real ones.
class StandInWindow : public MdiChild
{
    Q_OBJECT
public:
    StandInWindow(const QString& caption, std::optional<Gate> gate, QWidget* parent = nullptr);

    bool Load() override;

private:
    std::optional<Gate> m_gate;
};
