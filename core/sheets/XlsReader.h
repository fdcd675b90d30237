// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/BiffWorkbook.h"
#include "core/sheets/SheetReader.h"

#include <QByteArray>

#include <memory>

// Reads the worksheets of an .xls workbook: the compound file around it (CompoundFile), then the
// records of its workbook stream (BiffWorkbook, BIFF 5 and 8, every .xls of the last thirty
// years). An encrypted file (an .xls with a password, or an encrypted .xlsx, which is a compound
// file too), a compound file that holds no workbook, and a workbook of an older version each get
// their own message.
class XlsReader : public SheetReader
{
public:
    // Null, with `error` set for the user, when the bytes are no workbook that can be read;
    // `file` is the name the messages use.
    static std::unique_ptr<XlsReader> open(QByteArray bytes, const QString& file, QString* error);

protected:
    Result readAt(int index) override;

private:
    explicit XlsReader(BiffWorkbook workbook);

    BiffWorkbook m_workbook;
    QString m_file;
};
