// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QXmlStreamReader>

// The text of a rich text element, a shared string <si> or an inline string <is>: its <t>
// elements, run by run, without the phonetic guides <rPh> that carry their own <t>.
class XlsxRichText
{
public:
    void clear();
    // Every token inside the element.
    void take(const QXmlStreamReader& xml);
    QString text() const;

private:
    QString m_text;
    bool m_inText = false;
    bool m_inPhonetic = false;
};
