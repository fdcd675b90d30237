// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/PartSource.h"

#include <QString>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>

// What the .xlsx reader's parts share: reading an XML part as it is unpacked, and the small
// rules of the format's texts.
namespace XlsxXml {

// Parses one XML part as its bytes arrive, calling `onToken` for every token. `onToken`
// returns false to stop, after setting `*error` itself. Document type declarations (and with
// them entity definitions) have no place in a workbook and are refused, as is nesting deeper
// than SheetLimits::MaxXmlDepth. `file` is the name the messages use. Without `namespaces` the
// reader leaves prefixes unresolved (names are still local, "c" for "x:c"), which a worksheet,
// read for its local names alone, takes a fifth less time with.
enum class Namespaces { Resolved, Ignored };
bool parsePart(PartSource& parts, const QString& part, const QString& file,
               const std::function<bool(const QXmlStreamReader&)>& onToken, QString* error,
               Namespaces namespaces = Namespaces::Resolved);

QString attribute(const QXmlStreamReader& xml, QLatin1String name);
// Whether a name is `literal`: inline, for the loop over every cell of a sheet.
inline bool is(QStringView name, QStringView literal)
{
    return name.size() == literal.size() && std::equal(name.begin(), name.end(), literal.begin());
}
// "1" or "true", the format's two spellings of true.
bool isTrue(QStringView value);
// Texts escape the characters XML cannot hold as "_xHHHH_" ("_x000D_" for a carriage return,
// "_x005F_" for the underscore itself).
QString unescape(const QString& text);

} // namespace XlsxXml
