// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/NumberFormat.h"
#include "core/sheets/PartSource.h"
#include "core/sheets/SheetReader.h"

#include <QByteArray>

#include <memory>

// Reads the worksheets of an .xlsx workbook: the sheet list and the date system from the
// workbook part, texts from the shared strings, number formats from the styles (dates, times,
// zero-padded numbers), cells from each worksheet part, and its merged cells. The parts are
// found through the package's relationships, as spreadsheet programs find them, and read with
// QXmlStreamReader; a file that declares a document type, nests too deep or unpacks too large is
// refused. Chart sheets and other sheets without cells are not listed.
class XlsxReader : public SheetReader
{
public:
    // Null, with `error` set for the user, when the bytes are not a workbook that can be read.
    static std::unique_ptr<XlsxReader> open(QByteArray bytes, const QString& file, QString* error);
    // The same for a package at hand (the fuzz target and the tests give their parts directly).
    static std::unique_ptr<XlsxReader> open(std::unique_ptr<PartSource> parts, const QString& file, QString* error);

    // Whether the workbook counts dates from 1904-01-01 instead of 1900-01-01.
    bool date1904() const { return m_date1904; }

protected:
    Result readAt(int index) override;

private:
    struct SheetEntry
    {
        QString name;
        QString part;
    };

    XlsxReader() = default;
    bool load(QString* error);
    bool loadStyles(const QString& part, QString* error);
    bool loadStrings(const QString& part, QString* error);

    std::unique_ptr<PartSource> m_parts;
    QString m_file;
    bool m_date1904 = false;
    QList<SheetEntry> m_sheets;
    QList<NumberFormat> m_styles; // by cell style index
    QList<QString> m_strings;
};
