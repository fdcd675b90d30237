#include "core/reports/ReportTable.h"

#include <cmath>

namespace Reports {

namespace {

// Two decimals, without a "-0.00" for a small negative figure.
QString twoDecimals(double v)
{
    const double rounded = std::round(v * 100) / 100;
    return QString::number(rounded == 0 ? 0.0 : rounded, 'f', 2);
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
        return twoDecimals(v);
    case ReportColumn::Kind::Percent:
        return twoDecimals(v) + (percentSign ? QStringLiteral("%") : QString());
    }
    return {};
}

QString ReportTable::cellText(int row, int column, bool percentSign) const
{
    return CellText(rows.value(row).value(column), columns.value(column).kind, percentSign);
}

} // namespace Reports
