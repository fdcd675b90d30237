// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/marks/MarkState.h"

// Turns the two states into their text and back. Each text written here reads back as the same
// state, which the stored states rely on.
QString MarkStateText(MarkState state)
{
    return state == MarkState::Absent ? QStringLiteral("缺考") : QStringLiteral("免考");
}

std::optional<MarkState> MarkStateOfText(const QString& text)
{
    const QString t = text.trimmed();
    if (t == QStringLiteral("缺考") || t == QStringLiteral("缺") || t == QStringLiteral("缺席"))
        return MarkState::Absent;
    if (t == QStringLiteral("免考"))
        return MarkState::Exempt;
    return std::nullopt;
}
