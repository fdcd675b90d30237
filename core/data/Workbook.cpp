// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Workbook.h"

#include "core/base/AtomicFile.h"
#include "core/base/Format.h"
#include "core/base/Progress.h"
#include "core/data/RecordSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>

namespace Workbook {
namespace {

// Exports a result set to an .xlsx file through libxlsxwriter. Both write() overloads build a
// Writer whose run() checks the size, opens a temporary file, writes headings and then cells row
// by row, closes the workbook and commits the file to its target name. m_book is set exactly while
// there is a workbook to free, and every way out relies on that. Failures after the workbook is
// begun go through failed(), which frees it before the temporary file is given up.
QString columnLetters(int col)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the c - 1: column 25 gives Z, and column 27
    // starts at c = 28, gives B, goes on with c = 1 and gives A, so AB.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

QString libraryWords(lxw_error e)
{
    return QString::fromUtf8(lxw_strerror(e));
}

// The sheet's dates start in 1900; an older date would turn into a wrong day.
bool sheetCanHold(const QDate& d)
{
    return d.isValid() && d.year() >= 1900 && d.year() <= 9999;
}

lxw_datetime sheetDateTime(const QDate& d, const QTime& t = QTime(0, 0))
{
    // Milliseconds become a fraction of the second: 5 s and 250 ms give 5.25.
    return lxw_datetime { d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0 };
}

// Serves one export: it holds the result set by reference, so that must outlive it, and it owns
// the workbook until workbook_close() takes it.
class Writer
{
public:
    Writer(const RecordSet& rs, const QString& path, const QStringList& headings, Progress* progress)
        : m_rs(rs)
        , m_path(QDir::toNativeSeparators(path))
        , m_file(path)
        , m_headings(headings)
        , m_progress(progress)
    {
    }

    // Frees the workbook when an exception leaves run(); after a normal end m_book is null and
    // nothing happens.
    ~Writer() { discard(); }

    Report run()
    {
        Report report;
        const int rows = m_rs.RecordCount();
        const int cols = m_rs.FieldCount();
        // Refused before any file is opened, since columns, unlike rows, are not cut off.
        if (cols > MaxColumns) {
            report.error
                = QStringLiteral("结果有 %1 列, 工作表最多只能容纳 %2 列; 没有写入任何数据.").arg(cols).arg(MaxColumns);
            return report;
        }
        const int first = m_headings.isEmpty() ? 0 : 1; // the sheet row of the result's first row
        // A heading uses up one of the sheet's rows: 40000 rows with headings give 32766 written
        // and 7234 reported as left out.
        const int toWrite = std::min(rows, MaxRows - first);

        // Written under a temporary name beside the target, which it takes only once whole.
        if (!m_file.open()) {
            report.error = m_file.errorText();
            return report;
        }
        const QByteArray file = QFile::encodeName(m_file.temporaryPath());
        // The temporary files of constant-memory mode go beside the target, so that a full
        // or read-only folder shows up as one error.
        QByteArray tmpdir = QFile::encodeName(QFileInfo(m_path).absolutePath());
        lxw_workbook_options options {};
        // In this mode a row is flushed once a later one is begun, so cells must be written in row
        // order: the headings first, then the rows from top to bottom.
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir.data();
        m_book = workbook_new_opt(file.constData(), &options);
        if (!m_book)
            return failed(report, QStringLiteral("无法创建工作簿 %1").arg(m_path));
        lxw_worksheet* sheet = workbook_add_worksheet(m_book, nullptr);
        if (!sheet)
            return failed(report, QStringLiteral("无法在工作簿中添加工作表"));
        m_dateFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateFormat, "yyyy-mm-dd");
        m_dateTimeFormat = workbook_add_format(m_book);
        format_set_num_format(m_dateTimeFormat, "yyyy-mm-dd hh:mm:ss");

        for (int c = 0; c < m_headings.size(); ++c) {
            if (const lxw_error e = text(sheet, 0, lxw_col_t(c), m_headings[c]); e != LXW_NO_ERROR)
                return failed(report, QStringLiteral("写入标题 %1 失败: %2").arg(m_headings[c], libraryWords(e)));
        }
        if (m_progress)
            m_progress->setStep(QStringLiteral("正在写入工作簿……"), toWrite);
        for (int r = 0; r < toWrite; ++r) {
            // True at rows 0, 256, 512 and so on, so a stop requested before the first row is seen
            // too.
            if (m_progress && r % kRowsPerReport == 0) {
                m_progress->setDone(r);
                if (m_progress->stopRequested()) {
                    discard();
                    m_file.discard();
                    report.error = QStringLiteral("导出已取消");
                    // Set besides the error, so that the caller can tell a cancelled export from a
                    // failed one.
                    report.stopped = true;
                    return report;
                }
            }
            for (int c = 0; c < cols; ++c) {
                const lxw_error e = writeCell(sheet, r, r + first, c);
                // Told apart from other errors because the user can act on it. The row in the
                // message counts from 1 as the sheet does: result row 0 below a heading is row 2.
                if (e == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                    return failed(report,
                                  QStringLiteral("单元格 %1%2 的文字超过 32767 个字符, 工作表容纳不下")
                                      .arg(columnLetters(c))
                                      .arg(r + first + 1));
                if (e != LXW_NO_ERROR)
                    return failed(report,
                                  QStringLiteral("写入单元格 %1%2 失败: %3")
                                      .arg(columnLetters(c))
                                      .arg(r + first + 1)
                                      .arg(libraryWords(e)));
            }
        }

        // The archive is put together only here, so a full disk may first show at this point. The
        // call frees the workbook even when it fails.
        const lxw_error closed = workbook_close(m_book);
        // Copied at once, before another call can overwrite errno.
        const int systemError = errno;
        // Must come before failed(), whose discard() would otherwise free the workbook a second
        // time.
        m_book = nullptr;
        if (closed != LXW_NO_ERROR)
            return failed(report, libraryWords(closed), systemError);
        // The zip writer does not see every failed write of the disk; a file that is not a
        // whole zip archive is no workbook.
        if (!m_file.commit([this](const QString& written) {
                return IsWholeZip(written) ? QString()
                                           : QStringLiteral("无法保存工作簿 %1: 文件没有完整写入").arg(m_path);
            })) {
            report.error = m_file.errorText();
            return report;
        }
        // Filled in only after the commit, so a report with an error counts no rows.
        report.rowsWritten = toWrite;
        report.rowsNotWritten = rows - toWrite;
        return report;
    }

private:
    // Cell (r, c) of the result into row `sheetRow` of the sheet.
    lxw_error writeCell(lxw_worksheet* sheet, int r, int sheetRow, int c)
    {
        const auto row = lxw_row_t(sheetRow);
        const auto col = lxw_col_t(c);
        switch (m_rs.kindAt(r, c)) {
        case ResultTable::Kind::Null:
            return LXW_NO_ERROR;
        case ResultTable::Kind::Int:
        case ResultTable::Kind::Real: {
            // Integers pass through double as well, the sheet's own number type, which is exact
            // for whole numbers up to 2^53.
            const double v = m_rs.valueAt(r, c).toDouble();
            // A number cell cannot hold infinity or NaN, so these go in as text.
            if (!std::isfinite(v))
                return text(sheet, row, col, DefaultText(v));
            return worksheet_write_number(sheet, row, col, v, nullptr);
        }
        case ResultTable::Kind::Date: {
            const QDate d = m_rs.valueAt(r, c).toDate();
            // An invalid date turns into an empty string here, and text() then leaves the cell
            // empty.
            if (!sheetCanHold(d))
                return text(sheet, row, col, d.toString(Qt::ISODate));
            lxw_datetime dt = sheetDateTime(d);
            return worksheet_write_datetime(sheet, row, col, &dt, m_dateFormat);
        }
        case ResultTable::Kind::DateTime: {
            const QDateTime v = m_rs.valueAt(r, c).toDateTime();
            if (!sheetCanHold(v.date()))
                return text(sheet, row, col, v.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            lxw_datetime dt = sheetDateTime(v.date(), v.time());
            return worksheet_write_datetime(sheet, row, col, &dt, m_dateTimeFormat);
        }
        case ResultTable::Kind::Text:
            return text(sheet, row, col, m_rs.textAt(r, c));
        case ResultTable::Kind::Blob:
            // Bytes 0A FF become 0x0aff; an empty blob becomes a bare 0x.
            return text(sheet, row, col,
                        QStringLiteral("0x") + QString::fromLatin1(m_rs.valueAt(r, c).toByteArray().toHex()));
        }
        // Reached only by a kind the switch does not name; its cell stays empty.
        return LXW_NO_ERROR;
    }

    static lxw_error text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const QString& s)
    {
        if (s.isEmpty())
            return LXW_NO_ERROR; // an empty text shows as an empty cell either way
        const QByteArray utf8 = s.toUtf8();
        return worksheet_write_string(sheet, row, col, utf8.constData(), nullptr);
    }

    // Frees a workbook that was not closed, with its temporary files, without writing it.
    void discard()
    {
        if (m_book)
            lxw_workbook_free(m_book);
        // Cleared so that a second call, as from the destructor after failed(), does nothing.
        m_book = nullptr;
    }

    // The library's words, or a full disk; the temporary goes and the target stays as it was.
    Report failed(Report& report, const QString& why, int systemError = 0)
    {
        discard();
        report.rowsWritten = 0;
        report.rowsNotWritten = 0;
        report.error = m_file.failWith(why, systemError);
        return report;
    }

    // Rows written between two reports to the progress.
    static constexpr int kRowsPerReport = 256;

    const RecordSet& m_rs;
    QString m_path;
    AtomicFile m_file;
    QStringList m_headings;
    Progress* m_progress;
    lxw_workbook* m_book = nullptr;
    lxw_format* m_dateFormat = nullptr;
    lxw_format* m_dateTimeFormat = nullptr;
};

} // namespace

Report write(const RecordSet& rs, const QString& path, Progress* progress)
{
    return Writer(rs, path, {}, progress).run();
}

Report write(const RecordSet& rs, const QString& path, const QStringList& headings, Progress* progress)
{
    return Writer(rs, path, headings, progress).run();
}

bool IsWholeZip(const QString& path)
{
    QFile f(path);
    // A file shorter than the record cannot be whole, and the seek below would go to a negative
    // position.
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return false;
    // The end-of-central-directory record closes every zip archive (without a comment).
    f.seek(f.size() - 22);
    // Only the signature is compared; a short read gives unequal bytes and so false.
    return f.read(4) == QByteArray("PK\x05\x06", 4);
}

} // namespace Workbook
