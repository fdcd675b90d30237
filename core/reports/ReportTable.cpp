// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ReportTable.h"

#include <cmath>

namespace Reports {

namespace {

// Two (or four) decimals, without a "-0.00" for a small negative figure.
QString decimals(double v, int places = 2)
{
    // For -0.004 and two places this gives -0.4, which rounds to a negative zero; that compares
    // equal to 0, so a plain 0.0 is printed.
    const double scale = std::pow(10.0, places);
    const double rounded = std::round(v * scale) / scale;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', places);
}

} // namespace

QString ReportTable::CellText(const QVariant& value, ReportColumn::Kind kind, bool percentSign)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    const double v = value.toDouble();
    switch (kind) {
    case ReportColumn::Kind::Text:
        return value.toString();
    case ReportColumn::Kind::Whole:
        return QString::number(qRound64(v));
    case ReportColumn::Kind::Figure:
        return decimals(v);
    case ReportColumn::Kind::Percent:
        return decimals(v) + (percentSign ? QStringLiteral("%") : QString());
    case ReportColumn::Kind::Measure:
        return decimals(v, 4);
    }
    return {};
}

QString ReportTable::cellText(int row, int column, bool percentSign) const
{
    // value() yields a default for an index out of range, so a row shorter than the headings reads
    // as empty cells.
    return CellText(rows.value(row).value(column), columns.value(column).kind, percentSign);
}

} // namespace Reports
