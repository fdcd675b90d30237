// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/CsvReader.h"

#include "core/sheets/CellText.h"
#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace {

// How many records the separator is chosen from.
constexpr int SampleRecords = 50;

// What decode found. open looks at the encoding name too: a GB18030 result is weighed against
// utf8Evidence before it is believed.
struct Decoded
{
    QString text;
    QString encoding;
};

// How UTF-8-like bytes are: the count of valid multi-byte sequences, of bytes that fit no
// sequence, and the line of the first such byte.
struct Utf8Evidence
{
    qint64 sequences = 0;
    qint64 invalid = 0;
    qint64 firstInvalidLine = 0;
};

Utf8Evidence utf8Evidence(QByteArrayView bytes)
{
    Utf8Evidence e;
    qint64 line = 1;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            line += c == '\n' ? 1 : 0;
            ++i;
            continue;
        }
        // The lead byte gives the length; 0 marks a byte that cannot start a sequence, such as a
        // stray continuation byte (0x80 to 0xBF) or 0xC0, 0xC1 and 0xF5 upwards.
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        bool valid = length > 0 && i + length <= n;
        for (int k = 1; valid && k < length; ++k)
            valid = (uchar(bytes[i + k]) & 0xC0) == 0x80;
        if (valid) {
            ++e.sequences;
            i += length;
        } else {
            if (e.invalid++ == 0)
                e.firstInvalidLine = line;
            // Only one byte is passed over, so what follows a bad byte is judged afresh: in E4 41
            // the E4 counts as invalid and the 41 is then read as plain ASCII.
            ++i;
        }
    }
    return e;
}

// Tries encodings from the surest to the loosest. A byte order mark settles the matter: if the
// rest does not decode, there is no second attempt. Strict UTF-8 comes before GB18030 because much
// UTF-8 text would also pass as GB18030, with the wrong characters.
std::optional<Decoded> decode(const QByteArray& bytes)
{
    const auto decodeAs = [&](QStringConverter::Encoding e, qsizetype skip) -> std::optional<Decoded> {
        QStringDecoder d(e, QStringConverter::Flag::Stateless);
        QString text = d.decode(QByteArrayView(bytes).sliced(skip));
        // The decoder works only when its result is turned into a QString, so the error flag means
        // something only after that line. Being stateless, it also reports a sequence cut off at
        // the end of the bytes.
        if (d.hasError())
            return std::nullopt;
        return Decoded { std::move(text), QString::fromLatin1(QStringConverter::nameForEncoding(e)) };
    };
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodeAs(QStringConverter::Utf8, 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAs(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAs(QStringConverter::Utf16BE, 2);
    if (auto utf8 = decodeAs(QStringConverter::Utf8, 0))
        return utf8;
    QStringDecoder gb("GB18030", QStringConverter::Flag::Stateless);
    // The converter is looked up by name and is not available in every build of Qt.
    if (!gb.isValid())
        return std::nullopt;
    QString text = gb.decode(bytes);
    if (gb.hasError())
        return std::nullopt;
    return Decoded { std::move(text), QStringLiteral("GB18030") };
}

// Splits text into records of fields. Stops after `maxRecords` records (0: all); false, with
// `error` set, when a quoted field runs to the end of the text or the sheet grows too large.
class Parser
{
public:
    Parser(QStringView text, QChar separator)
        : m_text(text)
        , m_separator(separator)
    {
    }

    QString error; // a detail for the message: what is damaged, or the limit that was passed
    bool tooLarge = false;

    // Each turn reads one field, after which m_at stands on a separator, a line break or the end
    // of the text. A separator keeps the row open; the other two close it. A blank line still adds
    // a row, so later rows keep their positions. On failure the rows finished so far stay in
    // `rows`, which detectSeparator relies on.
    bool run(QList<QList<SheetCell>>* rows, int maxRecords)
    {
        const qsizetype n = m_text.size();
        qsizetype cells = 0;
        QList<SheetCell> row;
        while (m_at < n) {
            QString field;
            if (!readField(&field))
                return false;
            row << SheetCell::fromText(field);
            if (row.size() > SheetLimits::MaxColumns)
                return refuse(QStringLiteral("第 %1 行超过 %2 列").arg(rows->size() + 1).arg(SheetLimits::MaxColumns));
            // Fields are counted before trimRow runs, so empty ones at the end of a row use up the
            // limit as well.
            if (++cells > SheetLimits::MaxCells)
                return refuse(QStringLiteral("超过 %1 个单元格").arg(SheetLimits::MaxCells));
            if (m_at < n && m_text[m_at] == m_separator) {
                ++m_at;
                if (m_at == n) // a separator at the very end still opens a field
                    row << SheetCell();
                continue;
            }
            skipLineBreak();
            trimRow(&row);
            rows->push_back(std::move(row));
            row = {};
            if (rows->size() > SheetLimits::MaxRows)
                return refuse(QStringLiteral("超过 %1 行").arg(SheetLimits::MaxRows));
            if (maxRecords > 0 && rows->size() >= maxRecords)
                return true;
        }
        // Only a text that ends in a separator leaves a row open here; a last line without a line
        // break was already closed in the loop.
        if (!row.isEmpty()) {
            trimRow(&row);
            rows->push_back(std::move(row));
        }
        return true;
    }

private:
    bool refuse(const QString& limit)
    {
        tooLarge = true;
        error = limit;
        return false;
    }
    bool isBreak(QChar c) const { return c == u'\n' || c == u'\r'; }
    // The separator is excluded because a tab is also a blank: skipping it in a tab-separated file
    // would swallow empty fields and shift the columns. Line breaks are excluded so that a field
    // cannot run on into the next record.
    bool isBlank(QChar c) const { return c != m_separator && !isBreak(c) && CellText::IsBlank(c); }

    // Takes \r\n, \r or \n as one break. At the end of the text it moves nothing but the line
    // count.
    void skipLineBreak()
    {
        if (m_at < m_text.size() && m_text[m_at] == u'\r')
            ++m_at;
        if (m_at < m_text.size() && m_text[m_at] == u'\n')
            ++m_at;
        ++m_line;
    }

    static void trimRow(QList<SheetCell>* row)
    {
        while (!row->isEmpty() && row->last().isEmpty())
            row->removeLast();
    }

    // One field from m_at up to the separator or line break after it.
    bool readField(QString* field)
    {
        const qsizetype n = m_text.size();
        qsizetype i = m_at;
        while (i < n && isBlank(m_text[i]))
            ++i;
        // A quote opens a quoted field only as the first character after the blanks; in a"b it is
        // ordinary text.
        if (i < n && m_text[i] == u'"') {
            // m_line moves on while the field is read, so the line of the opening quote is kept
            // for the error message.
            const qint64 startLine = m_line;
            ++i;
            for (;;) {
                const qsizetype quote = std::find(m_text.begin() + i, m_text.end(), u'"') - m_text.begin();
                if (quote == n) {
                    error = QStringLiteral("%1开始的引号没有结束").arg(SheetMessages::Position(startLine));
                    return false;
                }
                const QStringView piece = m_text.mid(i, quote - i);
                // A \r\n pair is found by both counts and must be one line: "a\r\nb\rc" gives 1 +
                // 2 - 1 = 2. Doubled quotes cannot split a pair, as a quote would have to stand
                // inside it.
                m_line += piece.count(u'\n') + piece.count(u'\r') - countCrLf(piece);
                *field += piece;
                if (quote + 1 < n && m_text[quote + 1] == u'"') {
                    *field += u'"';
                    // For "a""b" the first piece is a, the doubled quote adds one quote, and the
                    // search goes on behind both to fetch b, giving a"b.
                    i = quote + 2;
                    continue;
                }
                i = quote + 1;
                break;
            }
            // Text after the closing quote belongs to the field, as spreadsheet programs read it.
            qsizetype end = i;
            while (end < n && m_text[end] != m_separator && !isBreak(m_text[end]))
                ++end;
            *field += m_text.mid(i, end - i).trimmed();
            // Line breaks within a cell become \n whatever the file uses; a lone \r stays.
            field->replace(QLatin1String("\r\n"), QLatin1String("\n"));
            m_at = end;
            return true;
        }
        qsizetype end = i;
        while (end < n && m_text[end] != m_separator && !isBreak(m_text[end]))
            ++end;
        qsizetype last = end;
        while (last > i && isBlank(m_text[last - 1]))
            --last;
        *field = m_text.mid(i, last - i).toString();
        m_at = end;
        return true;
    }

    static qsizetype countCrLf(QStringView s)
    {
        qsizetype n = 0;
        for (qsizetype i = 0; i + 1 < s.size(); ++i)
            n += s[i] == u'\r' && s[i + 1] == u'\n' ? 1 : 0;
        return n;
    }

    // Only a view: the decoded text must outlive the parser.
    QStringView m_text;
    QChar m_separator;
    qsizetype m_at = 0;
    qint64 m_line = 1;
};

} // namespace

QChar CsvReader::detectSeparator(QStringView text)
{
    QChar best = u',';
    int bestAgreeing = 0;
    for (QChar candidate : { QChar(u','), QChar(u'\t'), QChar(u';') }) {
        QList<QList<SheetCell>> records;
        // The result is ignored on purpose of the vote: a candidate that fails midway, for
        // instance on an open quote, still counts with the records it completed.
        Parser(text, candidate).run(&records, SampleRecords);
        // The field count most records share, among those the candidate splits at all.
        QHash<qsizetype, int> counts;
        for (const auto& r : std::as_const(records)) {
            // Rows arrive without their empty last cells, so "a,b,," counts as two fields. Sizes
            // 3, 3, 2, 3 give an agreement of 3.
            if (r.size() > 1)
                ++counts[r.size()];
        }
        int agreeing = 0;
        for (int c : std::as_const(counts))
            agreeing = std::max(agreeing, c);
        // A tie keeps the earlier candidate, so the comma goes before the tab and the tab before
        // the semicolon.
        if (agreeing > bestAgreeing) {
            best = candidate;
            bestAgreeing = agreeing;
        }
    }
    return best;
}

std::unique_ptr<CsvReader> CsvReader::open(const QByteArray& bytes, const QString& file, QString* error)
{
    if (bytes.size() > SheetLimits::MaxTextFileBytes) {
        *error = SheetMessages::TooLarge(
            file, QStringLiteral("文本文件超过 %1 MB").arg(SheetLimits::MaxTextFileBytes / (1024 * 1024)));
        return nullptr;
    }
    // No text but UTF-16 holds a zero byte: anything else with one is a binary file.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0')) {
        *error = SheetMessages::NotASpreadsheet(file);
        return nullptr;
    }
    std::optional<Decoded> decoded = decode(bytes);
    if (!decoded || decoded->encoding == u"GB18030") {
        // Mostly UTF-8 with a few bytes that are not: a damaged UTF-8 file rather than GB18030,
        // which would turn every Chinese character of it into others.
        const Utf8Evidence e = utf8Evidence(bytes);
        // Four good sequences for each bad byte tip the balance: 8 against 2 is reported as
        // damaged UTF-8, 7 against 2 is left as GB18030.
        if (e.invalid > 0 && e.sequences >= 4 * e.invalid) {
            *error = SheetMessages::Damaged(
                file, QStringLiteral("%1有不是 UTF-8 编码的文字").arg(SheetMessages::Position(e.firstInvalidLine)));
            return nullptr;
        }
    }
    if (!decoded) {
        *error = SheetMessages::UnknownEncoding(file);
        return nullptr;
    }
    // UTF-16 skipped the test for zero bytes, so a zero character can only be noticed after
    // decoding.
    if (decoded->text.contains(QChar(0))) {
        *error = SheetMessages::NotASpreadsheet(file);
        return nullptr;
    }
    std::unique_ptr<CsvReader> reader(new CsvReader);
    reader->m_encoding = decoded->encoding;
    reader->m_separator = detectSeparator(decoded->text);
    Parser parser(decoded->text, reader->m_separator);
    if (!parser.run(&reader->m_sheet.rows, 0)) {
        *error = parser.tooLarge ? SheetMessages::TooLarge(file, parser.error)
                                 : SheetMessages::Damaged(file, parser.error);
        return nullptr;
    }
    reader->m_sheet.name = QFileInfo(file).completeBaseName();
    reader->addSheet(reader->m_sheet.name, false);
    reader->m_sheet.trim();
    return reader;
}

// open has already parsed the whole text into the one sheet, so the index is not looked at and no
// error can arise.
SheetReader::Result CsvReader::readAt(int)
{
    return { m_sheet, {} };
}
