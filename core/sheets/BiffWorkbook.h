// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/NumberFormat.h"
#include "core/sheets/Sheet.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>

// The records of an .xls workbook stream (BIFF 5, as spreadsheet programs saved in the nineties,
// and BIFF 8, every .xls since): the sheet list, the shared strings, the number formats of the
// cell styles and the date system from the workbook's own records, then each sheet's cells,
// merged cells and the last results of its formulas. Every length a record states is checked
// against the record and every record against the stream: a damaged workbook gives a detail for
// the message, never a read outside the stream.
class BiffWorkbook
{
public:
    struct SheetEntry
    {
        QString name;
        bool hidden = false;
        qint64 offset = 0; // of the sheet's BOF record in the stream
    };
    enum class Outcome { Read, Damaged, TooLarge };

    static BiffWorkbook read(QByteArray stream);

    // Not BIFF 5 or 8: a workbook of the early nineties, or no workbook at all.
    bool otherVersion = false;
    bool encrypted = false; // protected by a password: its records hold ciphertext
    // Empty when the workbook's records are sound; otherwise what is wrong, for the message.
    QString damage;
    QList<SheetEntry> sheets; // the worksheets; chart and macro sheets have no cells to read

    // The cells of sheets[index]; what is wrong in `detail` unless it was read.
    Outcome readSheet(int index, Sheet* sheet, QString* detail) const;

private:
    struct Record;

    bool check();
    void readGlobals();
    // A text of `chars` characters at `at` in the record: two bytes a character when `wide`,
    // otherwise one (in BIFF 8 the low byte of UTF-16, in BIFF 5 the workbook's code page).
    QString characters(const char* at, int chars, bool wide) const;
    // A text with its length in front (one byte or two), and in BIFF 8 a byte of flags; false
    // when it does not fit the record.
    bool text(const Record& r, int at, int lengthBytes, QString* out) const;
    SheetCell numberCell(double value, quint16 style) const;

    QByteArray m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    mutable QStringDecoder m_codePage; // of BIFF 5 texts
    QList<QString> m_strings;
    QList<NumberFormat> m_styles; // by cell style (XF) index
};
