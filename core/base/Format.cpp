// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/Format.h"

#include <QDate>
#include <QDateTime>

#include <cmath>

// Turns values into text for general use, grids and spreadsheet cells. SpreadsheetCell sends
// strings through SpreadsheetText and everything else to DefaultText, which passes floating-point
// values to NumberText. NaN and infinity become empty text.
QString NumberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(value, 'g', 15).replace(QLatin1Char('e'), QLatin1Char('E'));
}

QString GridNumberText(double value)
{
    if (std::isnan(value) || std::isinf(value))
        return QString();
    QString text = QString::number(value, 'f', 2);
    // Cutting stops at the point, so 100.00 becomes 100 and keeps its own zeros.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A small negative such as -0.004 is rounded to -0.00 and cut to -0.
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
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

QString SpreadsheetText(const QString& text)
{
    static const QString kStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && kStarts.contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString SpreadsheetCell(const QVariant& value)
{
    // Only strings get the apostrophe, so the number -5 stays a number.
    if (value.typeId() == QMetaType::QString)
        return SpreadsheetText(value.toString());
    return DefaultText(value);
}
