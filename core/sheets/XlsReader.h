#pragma once

#include "sheets/SheetReader.h"

#include <QByteArray>
#include <QHash>

#include <memory>

// Reads the worksheets of an .xls workbook (BIFF 5 and 8, as spreadsheet programs saved them
// before .xlsx) through libfreexl, which decodes the cells and their dates. Before libfreexl sees
// the file, the reader opens the compound file and the workbook's records itself: an encrypted
// file (an .xls with a password, or an encrypted .xlsx, which is a compound file too) or one
// that is not a workbook gets its own message, a sheet larger than SheetLimits::MaxCells is
// refused before anything is allocated for it, and the merged cells and hidden sheets, which
// libfreexl does not report, come from the sheets' own records.
//
// libfreexl leaves the cells of formulas empty and reads booleans as numbers; their last results
// and values come from the sheets' records too. Numbers come back with their general text:
// libfreexl does not report number formats, so a zero-padded format ("000123") is not applied
// as it is for .xlsx, and a formula's result is a number even where its format shows a date.
class XlsReader : public SheetReader
{
public:
    ~XlsReader() override;

    // `path` is the file libfreexl opens, `bytes` its contents as already read; `file` is the
    // name the messages use. Null, with `error` set, when the file cannot be read.
    static std::unique_ptr<XlsReader> open(const QString& path, QByteArray bytes, const QString& file, QString* error);

protected:
    Result readAt(int index) override;

private:
    struct SheetInfo
    {
        QString name;
        QList<MergeRange> merges;
        QHash<quint32, SheetCell> values; // formula results, booleans, errors
    };

    XlsReader() = default;

    const void* m_handle = nullptr;
    QString m_file;
    QList<SheetInfo> m_sheets;
};
