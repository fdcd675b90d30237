// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestSheets.h"

#include <QDate>
#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

namespace TestSheets {

// Builds import fixtures: a Sheet in memory from lines of text, or files on disk as workbooks and
// encoded text. WriteXlsx picks the cell type from the type each QVariant holds, and Encoded makes
// the bytes that WriteFile can put on disk. The writers report failure through their return value
// and leave it to the test to check.
Sheet FromLines(const QStringList& lines)
{
    Sheet sheet;
    for (const QString& line : lines) {
        QList<SheetCell> cells;
        // Empty parts are kept, so "a||c" gives three cells with an empty one in the middle.
        for (const QString& text : line.split(u'|'))
            cells << SheetCell::fromText(text);
        sheet.rows << cells;
    }
    sheet.trim();
    return sheet;
}

bool WriteXlsx(const QString& path, const QList<QPair<QString, QList<Row>>>& sheets)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    if (!wb)
        return false;
    // A date is stored as a number in a workbook; this format is what makes it show, and be
    // recognised, as a date.
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    QList<lxw_format*> padded;
    // The list index is the digit count: padded[6] has the format "000000", which shows 123 as
    // 000123.
    for (int digits = 0; digits <= 12; ++digits) {
        lxw_format* f = workbook_add_format(wb);
        format_set_num_format(f, QByteArray(digits, '0').constData());
        padded << f;
    }
    for (const auto& [name, rows] : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, name.toUtf8().constData());
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& v = rows[r][c];
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(c);
                // Nothing is written, but the column still counts, so later cells keep their
                // places.
                if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                    continue;
                // Text is tested by its exact type before the number branch, so "000123" as a
                // QString stays text and keeps its zeros.
                if (v.typeId() == QMetaType::QString) {
                    worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
                } else if (v.typeId() == QMetaType::QDate) {
                    const QDate d = v.toDate();
                    lxw_datetime dt { d.year(), d.month(), d.day(), 0, 0, 0 };
                    worksheet_write_datetime(ws, row, col, &dt, date);
                } else if (v.canConvert<Padded>() && v.typeId() == qMetaTypeId<Padded>()) {
                    const Padded p = v.value<Padded>();
                    // A digit count outside 0 to 12 yields a null format, and the number is
                    // written unpadded.
                    worksheet_write_number(ws, row, col, p.value, padded.value(p.digits));
                } else {
                    worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
                }
            }
        }
    }
    // The file is put together and the workbook freed here, so a path that cannot be written shows
    // up at this point.
    return workbook_close(wb) == LXW_NO_ERROR;
}

QByteArray Encoded(const QString& text, const char* encoding, bool byteOrderMark)
{
    QStringEncoder encoder(encoding);
    QByteArray bytes = encoder.encode(text);
    if (byteOrderMark)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace TestSheets
