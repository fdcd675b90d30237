// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/XlsxXml.h"

#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"

namespace XlsxXml {

using Token = QXmlStreamReader::TokenType;

bool parsePart(PartSource& parts, const QString& part, const QString& file,
               const std::function<bool(const QXmlStreamReader&)>& onToken, QString* error, Namespaces namespaces)
{
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(namespaces == Namespaces::Resolved);
    int depth = 0;
    bool ended = false;
    // Adds the part's name and the line the XML reader has reached to the message, and returns
    // false so that it can end drain() directly.
    const auto damaged = [&](const QString& what) {
        *error = SheetMessages::Damaged(
            file, QStringLiteral("“%1”%2：%3").arg(part, SheetMessages::Position(xml.lineNumber()), what));
        return false;
    };
    const auto drain = [&]() -> bool {
        while (!ended) {
            const Token t = xml.readNext();
            if (t == Token::Invalid) {
                // The bytes so far are used up, which is no error yet: the next chunk may go on
                // from here. An element's text can thus be split, and handlers have to append it.
                if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true;
                return damaged(QStringLiteral("XML 格式错误"));
            }
            if (t == Token::DTD)
                return damaged(QStringLiteral("含有文档类型定义"));
            if (t == Token::StartElement && ++depth > SheetLimits::MaxXmlDepth)
                return damaged(QStringLiteral("层次太深"));
            if (t == Token::EndElement)
                --depth;
            if (t == Token::EndDocument)
                ended = true;
            if (!onToken(xml))
                return false;
        }
        return true;
    };
    QString readError;
    const bool read = parts.read(
        part,
        [&](QByteArrayView chunk) {
            xml.addData(chunk.toByteArray());
            return drain();
        },
        &readError);
    if (!read) {
        // An empty readError leaves the message set by drain() or onToken in place.
        if (!readError.isEmpty())
            *error = readError;
        return false;
    }
    // A last try once all bytes are in. If the document's end still does not come, the part was
    // cut short or empty.
    if (!ended) {
        if (!drain())
            return false;
        if (!ended)
            return damaged(QStringLiteral("内容不完整"));
    }
    return true;
}

QString attribute(const QXmlStreamReader& xml, QLatin1String name)
{
    // Matches the name as written, prefix included. A missing attribute gives an empty string,
    // just as an empty one does.
    return xml.attributes().value(name).toString();
}

bool isTrue(QStringView value)
{
    return value == u"1" || value.compare(u"true", Qt::CaseInsensitive) == 0;
}

QString unescape(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An escape is seven characters long. In "_x005F_x000D_" the first seven become "_", and
        // the scan goes on at "x000D_", which is no escape, so the result is the literal
        // "_x000D_".
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace XlsxXml
