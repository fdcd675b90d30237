// SPDX-License-Identifier: GPL-3.0-or-later
// The XML of an .xlsx without its zip archive, whose checksums would stop nearly every mutation
// before the XML. The input is the parts separated by NUL bytes (which XML cannot hold): the
// workbook, its relationships, the styles, the shared strings and the worksheets. Its first
// byte sets how many bytes the parts come in at a time, as an archive hands them over.
#include "fuzz/FuzzReading.h"

#include "core/sheets/MemoryParts.h"
#include "core/sheets/XlsxReader.h"

#include <QHash>
#include <QList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    const QList<QByteArray> pieces = Bytes(data + 1, size - 1).split('\0');
    static const char* const names[]
        = { "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", "xl/sharedStrings.xml" };
    QHash<QString, QByteArray> parts;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString name
            = i < 4 ? QString::fromLatin1(names[i]) : QStringLiteral("xl/worksheets/sheet%1.xml").arg(i - 3);
        parts.insert(name, pieces[i]);
    }
    QString error;
    const auto reader
        = XlsxReader::open(std::make_unique<MemoryParts>(parts, chunk), QStringLiteral("fuzz.xlsx"), &error);
    ExpectMessage(reader != nullptr, error);
    if (reader)
        ReadEverySheet(*reader);
    return 0;
}
