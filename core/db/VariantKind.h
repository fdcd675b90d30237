// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVariant>

// The kinds of value the database stores, for a QVariant coming from a window or a result.
enum class VariantKind { Null, Integer, Real, Date, DateTime, Bytes, Text };

inline VariantKind variantKind(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return VariantKind::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return VariantKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return VariantKind::Real;
    case QMetaType::QDate:
        return VariantKind::Date;
    case QMetaType::QDateTime:
        return VariantKind::DateTime;
    case QMetaType::QByteArray:
        return VariantKind::Bytes;
    default:
        return VariantKind::Text;
    }
}
