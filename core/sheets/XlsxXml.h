#pragma once

#include "sheets/PartSource.h"

#include <QString>
#include <QXmlStreamReader>

#include <functional>

// What the .xlsx reader's parts share: reading an XML part as it is unpacked, and the small
// rules of the format's texts.
namespace XlsxXml {

// Parses one XML part as its bytes arrive, calling `onToken` for every token. `onToken`
// returns false to stop, after setting `*error` itself. Document type declarations (and with
// them entity definitions) have no place in a workbook and are refused, as is nesting deeper
// than SheetLimits::MaxXmlDepth. `file` is the name the messages use.
bool parsePart(PartSource& parts, const QString& part, const QString& file,
               const std::function<bool(const QXmlStreamReader&)>& onToken, QString* error);

QString attribute(const QXmlStreamReader& xml, QLatin1String name);
// "1" or "true", the format's two spellings of true.
bool isTrue(QStringView value);
// Texts escape the characters XML cannot hold as "_xHHHH_" ("_x000D_" for a carriage return,
// "_x005F_" for the underscore itself).
QString unescape(const QString& text);

} // namespace XlsxXml
