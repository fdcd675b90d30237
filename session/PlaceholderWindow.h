#pragma once

#include "MdiChild.h"
#include "Permissions.h"

#include <optional>

// Stands in for a child window of the main window that is not built yet: it carries the
// window's caption, checks the window's permission gate at load and fits itself into the
// main window like the real one will.
class PlaceholderWindow : public MdiChild
{
    Q_OBJECT
public:
    PlaceholderWindow(const QString& caption, std::optional<Gate> gate, QWidget* parent = nullptr);

    bool Load() override;

private:
    std::optional<Gate> m_gate;
};
