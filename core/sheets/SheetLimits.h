// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// How much a reader takes from one file before it refuses it. A hostile or broken file must
// get a clear message, not exhaust the memory of an office computer: the readers count what
// they unpack and what they keep, and stop at these bounds.
namespace SheetLimits {

// The largest sheet a spreadsheet program makes.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
// Cells kept for one sheet, empty cells between filled ones included. A whole school's marks,
// one row per mark, stay well below it; every cell costs about 40 bytes and its text.
constexpr qint64 MaxCells = 5000000;
// The file itself, read into memory before it is parsed.
constexpr qint64 MaxFileBytes = 200LL * 1024 * 1024;
// A text file is decoded whole, at two bytes per character.
constexpr qint64 MaxTextFileBytes = 100LL * 1024 * 1024;
// One part of an .xlsx archive, unpacked (a zip bomb stops here).
constexpr qint64 MaxUnpackedBytes = 200LL * 1024 * 1024;
constexpr int MaxArchiveEntries = 65535;
constexpr int MaxXmlDepth = 64;
constexpr int MaxMergeRanges = 100000;

} // namespace SheetLimits
