// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/gui/session/StandInWindow.h"

#include "gui/controls/MdiWindows.h"
#include "gui/controls/WindowGuards.h"

#include <QLabel>
#include <QVBoxLayout>

StandInWindow::StandInWindow(const QString& caption, std::optional<Gate> gate, QWidget* parent)
    : MdiChild(parent)
    , m_gate(gate)
{
    setWindowTitle(caption);
    auto* label = new QLabel(caption + QStringLiteral("\n\n此窗口尚在建设中。"), this);
    label->setObjectName(QStringLiteral("lblPlaceholder"));
    label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
}

bool StandInWindow::Load()
{
    if (m_gate && !CheckPermission(*m_gate))
        return false;
    FillMdiClient(this);
    return true;
}
