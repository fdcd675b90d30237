// SPDX-License-Identifier: GPL-3.0-or-later
// Whole .xls files: the compound file, then the records of the workbook stream.
#include "fuzz/FuzzReading.h"

#include "core/sheets/XlsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto reader = XlsReader::open(Bytes(data, size), QStringLiteral("fuzz.xls"), &error);
    ExpectMessage(reader != nullptr, error);
    if (reader)
        ReadEverySheet(*reader);
    return 0;
}
