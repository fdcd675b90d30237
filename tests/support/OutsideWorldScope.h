// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/OutsideWorld.h"

// Keeps the program's outside world as it is when made and puts it back when it goes, so that a
// test can answer for the world meanwhile: `OutsideWorldScope world; world->openWorkbook = ...`.
class OutsideWorldScope
{
public:
    OutsideWorldScope()
        : m_kept(outsideWorld())
    {
    }
    ~OutsideWorldScope() { outsideWorld() = m_kept; }
    OutsideWorldScope(const OutsideWorldScope&) = delete;
    OutsideWorldScope& operator=(const OutsideWorldScope&) = delete;

    OutsideWorld* operator->() const { return &outsideWorld(); }

private:
    OutsideWorld m_kept;
};
