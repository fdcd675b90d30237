/*
 * Turns numbers and database values into text; nulls, invalid values, NaN and infinities become an
 * empty string.
 */
#include "Format.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

QString NumberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3, and 1e20
    // as 1E+20.
    return QString::number(value, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
}

QString DefaultText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return NumberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}
