// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/ReportFont.h"

#include <QStringList>

// Lists the families in order of preference, so that a system lacking the first falls back to a
// later one.
QFont ReportFont(double pointSize, bool bold)
{
    QFont f;
    f.setFamilies({ QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                    QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Sans Serif") });
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}
