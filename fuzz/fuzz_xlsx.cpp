// SPDX-License-Identifier: GPL-3.0-or-later
// Whole .xlsx files: the zip archive, then every part in it.
#include "fuzz/FuzzReading.h"

#include "core/sheets/XlsxReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto reader = XlsxReader::open(Bytes(data, size), QStringLiteral("fuzz.xlsx"), &error);
    ExpectMessage(reader != nullptr, error);
    if (reader)
        ReadEverySheet(*reader);
    return 0;
}
