// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

class SheetReader;

// What every fuzz target does with a reader it got: read every sheet and ask every block of
// merged cells for its text, as the mapping of columns will. A reader that opened must read
// without crashing; a reader that refused must have said why.
void ReadEverySheet(SheetReader& reader);
// Stops the process (a finding for the fuzzer) when a refusal came without a message.
void ExpectMessage(bool opened, const QString& error);
QByteArray Bytes(const uint8_t* data, size_t size);

// The entry point of each target, as libFuzzer calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
