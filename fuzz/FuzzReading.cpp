// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/FuzzReading.h"

#include "core/sheets/SheetReader.h"

#include <cstdio>
#include <cstdlib>

// Drives a reader through all its sheets and aborts the process when a result contradicts its
// error text. Each fuzz target copies its input with Bytes(), checks the opening with
// ExpectMessage(), then comes here, where every sheet read is checked the same way.
void ReadEverySheet(SheetReader& reader)
{
    const int sheets = int(reader.sheetNames().size());
    for (int i = 0; i < sheets; ++i) {
        const SheetReader::Result r = reader.read(i);
        ExpectMessage(r.ok(), r.error);
        qsizetype seen = 0;
        for (const MergeRange& m : r.sheet.merges) {
            seen += r.sheet.mergedCell(m.lastRow, m.lastColumn).text.size();
            seen += r.sheet.mergedCell(m.firstRow, m.lastColumn).text.size();
        }
        for (const auto& row : r.sheet.rows) {
            for (const SheetCell& c : row)
                seen += c.text.size() + (c.isDateOrTime() ? c.date().day() : 0);
        }
        if (seen < 0)
            std::abort();
    }
}

void ExpectMessage(bool opened, const QString& error)
{
    // Success must come with an empty error and refusal with a text; the other two pairings abort.
    if (opened != error.isEmpty()) {
        std::fprintf(stderr, "a reader %s\n", opened ? "read and reported an error" : "refused without a message");
        std::abort();
    }
}

QByteArray Bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}
