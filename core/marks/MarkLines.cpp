// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkLines.h"

MarkLines MarkLines::Defaults(double full)
{
    // In field order: a full mark of 150 gives pass 90, excellent 127.5 and low 60.
    return { full, full * 0.6, full * 0.85, full * 0.4 };
}

MarkLines& MarkLines::operator+=(const MarkLines& other)
{
    full += other.full;
    pass += other.pass;
    excellent += other.excellent;
    low += other.low;
    return *this;
}
