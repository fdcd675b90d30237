// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/XlsxRichText.h"

#include "core/sheets/XlsxXml.h"

// Tokens are fed to take() one by one, which gathers the text of <t> outside <rPh>. text() decodes
// escapes over the joined string, so one split between tokens still decodes. Call clear() before
// each new element.
void XlsxRichText::clear()
{
    m_text.clear();
    m_inText = m_inPhonetic = false;
}

void XlsxRichText::take(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    if (xml.isStartElement()) {
        m_inPhonetic = m_inPhonetic || name == u"rPh";
        m_inText = m_inText || (name == u"t" && !m_inPhonetic);
    } else if (xml.isEndElement()) {
        m_inText = m_inText && name != u"t";
        m_inPhonetic = m_inPhonetic && name != u"rPh";
    } else if (xml.isCharacters() && m_inText) {
        m_text += xml.text();
    }
}

QString XlsxRichText::text() const
{
    return XlsxXml::unescape(m_text);
}
