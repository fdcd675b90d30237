// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of separated values: decoding, separator detection, quoting.
#include "fuzz/FuzzReading.h"

#include "core/sheets/CsvReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString error;
    const auto reader = CsvReader::open(Bytes(data, size), QStringLiteral("fuzz.csv"), &error);
    ExpectMessage(reader != nullptr, error);
    if (reader)
        ReadEverySheet(*reader);
    return 0;
}
