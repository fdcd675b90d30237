// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/SheetReader.h"

#include <QByteArray>

#include <memory>

// Reads a text file of comma-, tab- or semicolon-separated values as one sheet, named after the
// file. The encoding is found without asking: a byte order mark (UTF-8, UTF-16), else UTF-8 when
// the bytes are valid UTF-8, else GB18030 (which includes GBK), as Chinese spreadsheet programs
// save. The separator is the one of the three that splits the first records most consistently.
// Fields follow RFC 4180: quoted fields may hold separators, doubled quotes and line breaks;
// blanks at the edges of an unquoted field go. Every field is a text cell, exactly as written
// ("00123" stays "00123"): what a text means is the mapping's business (CellText).
class CsvReader : public SheetReader
{
public:
    // Null, with `error` set for the user, when the bytes are not text in a known encoding or a
    // quoted field never ends.
    static std::unique_ptr<CsvReader> open(const QByteArray& bytes, const QString& file, QString* error);

    QString encoding() const { return m_encoding; } // "UTF-8", "UTF-16LE", "GB18030" …
    QChar separator() const { return m_separator; }

    // The separator of `text` (comma when no candidate splits it).
    static QChar detectSeparator(QStringView text);

protected:
    Result readAt(int index) override;

private:
    CsvReader() = default;

    QString m_encoding;
    QChar m_separator = u',';
    Sheet m_sheet;
};
