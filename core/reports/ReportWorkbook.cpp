// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/ReportWorkbook.h"

#include "core/base/AtomicFile.h"
#include "core/data/Workbook.h"

#include <QDir>
#include <QFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace Reports {

namespace {

using Kind = ReportColumn::Kind;

// Spreadsheet column widths count Latin characters; a Chinese one takes about two.
double textWidth(const QString& text)
{
    // Characters from U+2E80 up count as 2.1: "平均分" measures 6.3 and "85.33" measures 5.
    double w = 0;
    for (const QChar c : text)
        w += c.unicode() < 0x2E80 ? 1 : 2.1;
    return w;
}

// Serves one run: open the temporary file, fill and close the workbook, then commit the file. The
// formats belong to the workbook, so they are made after it and never freed singly. A set m_book
// means the workbook is still ours to free.
class Writer
{
public:
    explicit Writer(const QString& path)
        : m_path(QDir::toNativeSeparators(path))
        , m_file(path)
    {
    }
    ~Writer()
    {
        // Still set only when writing stopped before workbook_close, for example at a sheet that
        // could not be added.
        if (m_book)
            lxw_workbook_free(m_book);
    }

    // The workbook is written under a temporary name beside the target and takes its name only
    // once it is whole.
    QString run(const QList<ReportSheet>& sheets)
    {
        if (!m_file.open())
            return m_file.errorText();
        const QString error = write(sheets);
        // m_systemError is still 0 if writing failed before the workbook was closed; the text
        // alone then tells the cause.
        if (!error.isEmpty())
            return m_file.failWith(error, m_systemError);
        // An empty text from the check means the file is whole. The message names the target path,
        // not the temporary one the check is given.
        if (!m_file.commit([this](const QString& written) {
                return Workbook::IsWholeZip(written)
                    ? QString()
                    : QStringLiteral("无法保存工作簿 %1：文件没有完整写入。").arg(m_path);
            }))
            return m_file.errorText();
        return {};
    }

private:
    QString write(const QList<ReportSheet>& sheets)
    {
        const QByteArray file = QFile::encodeName(m_file.temporaryPath());
        m_book = workbook_new(file.constData());
        if (!m_book)
            return QStringLiteral("无法创建工作簿 %1。").arg(m_path);
        // Must come before the first sheet, as writeSheet hands these formats to the library with
        // its cells.
        makeFormats();
        for (const ReportSheet& sheet : sheets) {
            const QByteArray name = sheet.name.toUtf8();
            lxw_worksheet* ws = workbook_add_worksheet(m_book, name.constData());
            // The library refuses a name that is already used in the workbook, is longer than 31
            // characters or holds a character such as "/" or "?".
            if (!ws)
                return QStringLiteral("无法在工作簿中添加工作表 %1。").arg(sheet.name);
            if (const QString e = writeSheet(ws, sheet); !e.isEmpty())
                return e;
        }
        const lxw_error closed = workbook_close(m_book);
        // Read at once, before another call can overwrite errno.
        m_systemError = errno;
        // workbook_close frees the workbook even when it fails; clearing the pointer keeps the
        // destructor from freeing it again.
        m_book = nullptr;
        if (closed != LXW_NO_ERROR)
            return QString::fromUtf8(lxw_strerror(closed));
        return {};
    }

    void makeFormats()
    {
        m_title = workbook_add_format(m_book);
        format_set_bold(m_title);
        format_set_font_size(m_title, 14);
        m_heading = workbook_add_format(m_book);
        format_set_bold(m_heading);
        format_set_bg_color(m_heading, 0xDDEBF7);
        format_set_border(m_heading, LXW_BORDER_THIN);
        format_set_align(m_heading, LXW_ALIGN_CENTER);
        const auto cellFormat = [this](const char* number) {
            lxw_format* f = workbook_add_format(m_book);
            format_set_border(f, LXW_BORDER_THIN);
            if (number)
                format_set_num_format(f, number);
            return f;
        };
        m_text = cellFormat(nullptr);
        m_whole = cellFormat("0");
        m_figure = cellFormat("0.00");
        m_percent = cellFormat("0.00%");
        m_measure = cellFormat("0.0000");
    }

    lxw_format* formatOf(Kind kind) const
    {
        switch (kind) {
        case Kind::Whole:
            return m_whole;
        case Kind::Figure:
            return m_figure;
        case Kind::Percent:
            return m_percent;
        case Kind::Measure:
            return m_measure;
        case Kind::Text:
            break;
        }
        return m_text;
    }

    QString writeSheet(lxw_worksheet* ws, const ReportSheet& sheet)
    {
        lxw_row_t row = 0;
        // A sheet has one width per column, so the widest heading or cell of all its tables
        // counts. Titles are left out, or a long one would stretch the first column.
        QList<double> widths;
        for (const ReportTable& t : sheet.tables) {
            const QByteArray title = t.title.toUtf8();
            // Library rows count from 0, the error text from 1. The increment has already happened
            // when failedAt is called, so a failure in row 0 is reported as row 1; the cell loop
            // below adds the 1 itself.
            if (worksheet_write_string(ws, row++, 0, title.constData(), m_title) != LXW_NO_ERROR)
                return failedAt(sheet, row);
            for (int c = 0; c < t.columns.size(); ++c) {
                const QByteArray heading = t.columns[c].heading.toUtf8();
                worksheet_write_string(ws, row, lxw_col_t(c), heading.constData(), m_heading);
                widen(widths, c, textWidth(t.columns[c].heading));
            }
            ++row;
            for (int r = 0; r < t.rows.size(); ++r, ++row) {
                for (int c = 0; c < t.columns.size(); ++c) {
                    if (writeCell(ws, row, c, t.rows[r].value(c), t.columns[c].kind) != LXW_NO_ERROR)
                        return failedAt(sheet, row + 1);
                    // Measured on the text as shown, not the stored number: 85.5 in a percent
                    // column counts as "85.50%", 6 wide.
                    widen(widths, c, textWidth(t.cellText(r, c)));
                }
            }
            ++row; // a blank row before the next table
        }
        // Set once all tables are measured, with 2 characters of margin and at most 60: a widest
        // text of 6.3 gives 8.3, one of 70 gives 60.
        for (int c = 0; c < widths.size(); ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 60.0), nullptr);
        return {};
    }

    lxw_error writeCell(lxw_worksheet* ws, lxw_row_t row, int col, const QVariant& v, Kind kind)
    {
        const auto c = lxw_col_t(col);
        lxw_format* f = formatOf(kind);
        // The blank is written with its format so that an empty cell keeps its border.
        if (!v.isValid() || v.isNull())
            return worksheet_write_blank(ws, row, c, f);
        // Checked before the number branch, so that a "—" in a figure column stays a text instead
        // of becoming 0.
        if (v.typeId() == QMetaType::QString || kind == Kind::Text) {
            const QByteArray text = v.toString().toUtf8();
            return worksheet_write_string(ws, row, c, text.constData(), m_text);
        }
        // A percent cell holds the percent; the sheet's percent format wants the fraction.
        const double number = kind == Kind::Percent ? v.toDouble() / 100 : v.toDouble();
        return worksheet_write_number(ws, row, c, number, f);
    }

    static void widen(QList<double>& widths, int col, double w)
    {
        // Tables on a sheet may differ in their number of columns; the list grows with zeros up to
        // the column asked for.
        while (widths.size() <= col)
            widths << 0;
        widths[col] = std::max(widths[col], w);
    }

    static QString failedAt(const ReportSheet& sheet, lxw_row_t row)
    {
        return QStringLiteral("写入工作表 %1 的第 %2 行失败。").arg(sheet.name).arg(row);
    }

    QString m_path;
    AtomicFile m_file;
    int m_systemError = 0; // errno as the library left it when it closed the workbook
    lxw_workbook* m_book = nullptr;
    lxw_format* m_title = nullptr;
    lxw_format* m_heading = nullptr;
    lxw_format* m_text = nullptr;
    lxw_format* m_whole = nullptr;
    lxw_format* m_figure = nullptr;
    lxw_format* m_percent = nullptr;
    lxw_format* m_measure = nullptr;
};

} // namespace

QString WriteReportWorkbook(const QList<ReportSheet>& sheets, const QString& path)
{
    // The temporary Writer lives until the result text is made; its destructor then frees a
    // workbook left unclosed by an error.
    return Writer(path).run(sheets);
}

} // namespace Reports
