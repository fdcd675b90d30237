// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/XlsReader.h"

#include "core/sheets/CompoundFile.h"
#include "core/sheets/SheetMessages.h"

// Opens an .xls workbook and reads its sheets on request. open unpacks the compound file, finds
// the workbook stream and parses it, turning each failure into a user message and a null reader.
// The parsed workbook moves into the reader, and readAt later asks it for one sheet's cells.
XlsReader::XlsReader(BiffWorkbook workbook)
    : m_workbook(std::move(workbook))
{
}

std::unique_ptr<XlsReader> XlsReader::open(QByteArray bytes, const QString& file, QString* error)
{
    QString detail;
    std::optional<CompoundFile> compound = CompoundFile::parse(std::move(bytes), &detail);
    if (!compound) {
        *error = SheetMessages::Damaged(file, detail);
        return nullptr;
    }
    // A password-protected .xlsx is itself a compound file with these streams, so it arrives here
    // rather than at the zip reader.
    if (compound->hasStream(QStringLiteral("EncryptedPackage"))
        || compound->hasStream(QStringLiteral("EncryptionInfo"))) {
        *error = SheetMessages::Encrypted();
        return nullptr;
    }
    // BIFF 8 names its stream "Workbook", BIFF 5 "Book".
    const QString name = compound->hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
        : compound->hasStream(QStringLiteral("Book"))                    ? QStringLiteral("Book")
                                                                         : QString();
    if (name.isEmpty()) {
        *error = SheetMessages::NotASpreadsheet(file);
        return nullptr;
    }
    std::optional<QByteArray> stream = compound->stream(name, &detail);
    // Parsing needs only the stream, so the container is released first.
    compound.reset();
    if (!stream) {
        *error = SheetMessages::Damaged(file, detail);
        return nullptr;
    }
    BiffWorkbook workbook = BiffWorkbook::read(std::move(*stream));
    // The first condition that holds gives the message, so an encrypted workbook is reported as
    // such even if damage was noted too.
    if (workbook.otherVersion)
        *error = SheetMessages::OtherFormat(file, QStringLiteral("早期版本的 .xls 工作簿"));
    else if (workbook.encrypted)
        *error = SheetMessages::Encrypted();
    else if (!workbook.damage.isEmpty())
        *error = SheetMessages::Damaged(file, workbook.damage);
    else if (workbook.sheets.isEmpty())
        *error = SheetMessages::NoSheets(file);
    // The text doubles as the failure flag, so the caller must pass in an empty string.
    if (!error->isEmpty())
        return nullptr;
    std::unique_ptr<XlsReader> reader(new XlsReader(std::move(workbook)));
    reader->m_file = file;
    // Listed in the workbook's own order, so readAt can pass its index straight to readSheet.
    for (const BiffWorkbook::SheetEntry& s : reader->m_workbook.sheets)
        reader->addSheet(s.name, s.hidden);
    return reader;
}

SheetReader::Result XlsReader::readAt(int index)
{
    Result result;
    QString detail;
    switch (m_workbook.readSheet(index, &result.sheet, &detail)) {
    case BiffWorkbook::Outcome::Read:
        break;
    case BiffWorkbook::Outcome::Damaged:
        // Replaces the whole result, so rows read before the failure are not handed out.
        result = { {}, SheetMessages::Damaged(m_file, detail) };
        break;
    case BiffWorkbook::Outcome::TooLarge:
        result = { {}, SheetMessages::TooLarge(m_file, detail) };
        break;
    }
    return result;
}
