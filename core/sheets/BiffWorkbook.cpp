// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/BiffWorkbook.h"

#include "core/sheets/LittleEndian.h"
#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"

#include <cmath>
#include <cstring>

namespace {

using LittleEndian::u16;
using LittleEndian::u32;

// Reads the cells of a BIFF 5 or BIFF 8 workbook stream, a run of records that each carry a type,
// a size and data. read() walks the whole stream in check(), then takes from the globals the sheet
// list, shared strings, number formats and code page that readSheet() needs to turn a sheet's
// records into cells. Problems found by read() are left in damage, otherVersion or encrypted;
// those of one sheet come back as an Outcome with a detail text. Records point into m_stream, so
// it must stay unchanged while one is in use.
constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordFilePass = 0x002F;
constexpr quint16 RecordCodePage = 0x0042;
constexpr quint16 RecordDateMode = 0x0022;
constexpr quint16 RecordBoundSheet = 0x0085;
constexpr quint16 RecordSst = 0x00FC;
constexpr quint16 RecordContinue = 0x003C;
constexpr quint16 RecordFormat = 0x041E;
constexpr quint16 RecordXf = 0x00E0;
constexpr quint16 RecordDimensions = 0x0200;
constexpr quint16 RecordMergedCells = 0x00E5;
constexpr quint16 RecordNumber = 0x0203;
constexpr quint16 RecordRk = 0x027E;
constexpr quint16 RecordMulRk = 0x00BD;
constexpr quint16 RecordLabelSst = 0x00FD;
constexpr quint16 RecordLabel = 0x0204;
constexpr quint16 RecordRichLabel = 0x00D6;
constexpr quint16 RecordBoolErr = 0x0205;
constexpr quint16 RecordFormula = 0x0006;
constexpr quint16 RecordString = 0x0207;
// The largest record data BIFF 8 allows; BIFF 5's limit is lower still.
constexpr int MaxRecordSize = 8224;
// A cell names its style with 16 bits, so no cell could refer to a style past this count.
constexpr int MaxStyles = 65536;

// A code that is not listed reads as #N/A, so an error cell has a text whatever its byte is.
QString errorText(quint8 code)
{
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// A number as an RK value stores it: 30 bits of an integer or of the top of a double, perhaps
// divided by 100.
double rkValue(quint32 rk)
{
    double value;
    if (rk & 0x02) {
        // The shift drops the two flag bits and keeps the sign. 0xC0E7 has both flags set: 49383
        // >> 2 is 12345, and the division below makes it 123.45.
        value = double(qint32(rk) >> 2);
    } else {
        // The 30 bits are the top of the double and the lower 34 are zero: 0x3FF00000 gives 1.0,
        // and 0x3FF00001 gives 0.01.
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100 : value;
}

double doubleAt(const char* p)
{
    // Copied by memcpy because a number inside a record need not be aligned for a double. The
    // caller must have checked that 8 bytes are there.
    quint64 bits;
    std::memcpy(&bits, p, sizeof bits);
    bits = qFromLittleEndian(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The name of the text codec for a code page of a BIFF 5 file. A page not listed is read as
// windows-1252. If the decoder does not know a name it is invalid, and characters() then falls
// back to Latin-1.
const char* codecOf(quint16 codePage)
{
    switch (codePage) {
    case 367:
        return "US-ASCII";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1251:
        return "windows-1251";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 10000:
        return "macintosh";
    default:
        return "windows-1252";
    }
}

} // namespace

// One record of the stream: its type and its data, inside the stream.
struct BiffWorkbook::Record
{
    quint16 type = 0;
    const char* data = nullptr;
    int size = 0;

    // The record at `*pos`, and `*pos` moved past it; false at the end or at a record cut short.
    static bool next(const QByteArray& stream, qint64* pos, Record* r)
    {
        // The type and the size take 4 bytes, so fewer than that left is the end or a cut record.
        if (*pos < 0 || *pos + 4 > stream.size())
            return false;
        const char* p = stream.constData() + *pos;
        r->type = u16(p);
        r->size = u16(p + 2);
        // On failure *pos stays at the start of the record, but type and size may already be
        // overwritten, so r must not be used then.
        if (*pos + 4 + r->size > stream.size())
            return false;
        r->data = p + 4;
        *pos += 4 + r->size;
        return true;
    }
};

namespace {

// The shared strings: an SST record and the CONTINUE records after it, read as one run of
// pieces. A string's characters may go on in the next piece, which then starts with a byte that
// says their width; its formatting runs and phonetic extension may go on too, without such a
// byte. The header of a string is never split.
class SharedStrings
{
public:
    // Pieces have to be added in stream order, the SST first. Only pointers are kept, so the
    // stream must outlive this object.
    void add(const char* data, int size) { m_pieces.push_back({ data, size }); }

    // False when a string does not fit the pieces.
    template <typename Characters> bool read(QList<QString>* out, const Characters& characters)
    {
        if (m_pieces.isEmpty() || m_pieces[0].second < 8)
            return false;
        // The first 8 bytes hold two counts; the second is the number of strings stored, which is
        // what the loop reads.
        const quint32 unique = u32(m_pieces[0].first + 4);
        if (unique > quint32(SheetLimits::MaxCells))
            return false;
        m_at = 8;
        // The count is only a claim of the file, so the room set aside for it in advance is
        // capped.
        out->reserve(qsizetype(std::min<quint32>(unique, 65536)));
        for (quint32 i = 0; i < unique; ++i) {
            // A string may begin exactly where a piece begins. No width byte comes first in that
            // case, as it does when characters are carried over.
            if (left() == 0 && !nextPiece())
                return false;
            if (left() < 3)
                return false;
            const char* h = here();
            quint32 chars = u16(h);
            const quint8 flags = quint8(h[2]);
            // 3 bytes for length and flags, 2 more for a count of formatting runs and 4 for the
            // size of the extension. Flags of 0x0D have both, so the header takes 9 bytes.
            const int header = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
            if (left() < header)
                return false;
            const quint32 runs = (flags & 0x08) ? u16(h + 3) : 0;
            const quint32 extension = (flags & 0x04) ? u32(h + 3 + ((flags & 0x08) ? 2 : 0)) : 0;
            m_at += header;
            bool wide = flags & 0x01;
            QString text;
            for (;;) {
                // Takes what this piece still holds. With 10 wide characters to read and 12 bytes
                // left, 6 are taken and 4 wait for the next piece.
                const qint64 take = std::min<qint64>(chars, left() / (wide ? 2 : 1));
                text += characters(here(), int(take), wide);
                m_at += take * (wide ? 2 : 1);
                chars -= quint32(take);
                if (chars == 0)
                    break;
                // A byte left over here is half of a wide character; pieces split between
                // characters, so the strings are refused.
                if (left() != 0 || !nextPiece() || left() < 1)
                    return false;
                // The width can change in mid-string: the 4 characters left may take 4 bytes in
                // the next piece although the first 6 took 12.
                wide = quint8(*here()) & 0x01;
                ++m_at;
            }
            // Each formatting run is 4 bytes. Runs and extension come after the characters and
            // must be passed to reach the next header.
            if (!skip(qint64(runs) * 4 + extension))
                return false;
            out->push_back(text);
        }
        return true;
    }

private:
    qint64 left() const { return m_pieces[m_piece].second - m_at; }
    const char* here() const { return m_pieces[m_piece].first + m_at; }
    bool nextPiece()
    {
        if (m_piece + 1 >= m_pieces.size())
            return false;
        ++m_piece;
        m_at = 0;
        return true;
    }
    // Crosses as many pieces as needed. When the bytes end exactly with a piece it stays at that
    // end, and read() moves on for the next string.
    bool skip(qint64 bytes)
    {
        while (bytes > left()) {
            bytes -= left();
            if (!nextPiece())
                return false;
        }
        m_at += bytes;
        return true;
    }

    QList<std::pair<const char*, int>> m_pieces;
    qsizetype m_piece = 0;
    qint64 m_at = 0;
};

} // namespace

// The globals are read only if check() passes, so a workbook that fails there has no sheets. Look
// at damage, otherVersion and encrypted before calling readSheet().
BiffWorkbook BiffWorkbook::read(QByteArray stream)
{
    BiffWorkbook w;
    w.m_stream = std::move(stream);
    if (w.check())
        w.readGlobals();
    return w;
}

// Checks the start of the stream and that the records follow one another to its end, without
// looking into their contents. It also sets m_biff8, which characters(), text() and the readers
// depend on.
bool BiffWorkbook::check()
{
    qint64 pos = 0;
    Record r;
    // Only the low byte is compared, because other BIFF versions start with a different high byte.
    // A stream starting with 0x0209 is thus reported as another version, not as damage.
    if (!Record::next(m_stream, &pos, &r) || (r.type & 0xFF) != (RecordBof & 0xFF) || r.size < 4) {
        damage = QStringLiteral("工作簿流的开头无效");
        return false;
    }
    const quint16 version = u16(r.data);
    if (r.type != RecordBof || (version != 0x0600 && version != 0x0500)) {
        otherVersion = true;
        return false;
    }
    m_biff8 = version == 0x0600;
    pos = 0;
    for (qint64 index = 1; pos < m_stream.size(); ++index) {
        const qint64 at = pos;
        if (!Record::next(m_stream, &pos, &r)) {
            // Streams are often padded to a whole number of sectors.
            if (m_stream.sliced(at).count('\0') == m_stream.size() - at)
                return true;
            damage = QStringLiteral("第 %1 条记录不完整").arg(index);
            return false;
        }
        if (r.size > MaxRecordSize) {
            damage = QStringLiteral("第 %1 条记录过长").arg(index);
            return false;
        }
    }
    return true;
}

QString BiffWorkbook::characters(const char* at, int chars, bool wide) const
{
    if (wide) {
        QString s(chars, Qt::Uninitialized);
        for (int i = 0; i < chars; ++i)
            s[i] = QChar(u16(at + 2 * i));
        return s;
    }
    // A narrow BIFF 8 character is the low byte of a UTF-16 unit, which is Latin-1. BIFF 5 text is
    // read the same way until a code page is known.
    if (m_biff8 || !m_codePage.isValid())
        return QString::fromLatin1(at, chars);
    // For BIFF 5 the length counts bytes, so 4 bytes of GBK can become 2 characters.
    return m_codePage.decode(QByteArrayView(at, chars));
}

// Reads a text whose length field, of 1 or 2 bytes, is at `at`. The whole text must lie in this
// record, as CONTINUE records are not followed here. On false, `out` is left as it was.
bool BiffWorkbook::text(const Record& r, int at, int lengthBytes, QString* out) const
{
    if (at + lengthBytes > r.size)
        return false;
    const int chars = lengthBytes == 2 ? u16(r.data + at) : quint8(r.data[at]);
    at += lengthBytes;
    bool wide = false;
    if (m_biff8) {
        if (at + 1 > r.size)
            return false;
        const quint8 flags = quint8(r.data[at]);
        wide = flags & 0x01;
        // Steps over the flags byte and the sizes of the optional parts. Flags of 0x09 mean wide
        // characters and formatting runs, so 3 bytes are passed. The runs themselves come after
        // the characters and are not read.
        at += 1 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    }
    // The first test is needed because the optional sizes may already have led past the end of the
    // record.
    if (at > r.size || qint64(chars) * (wide ? 2 : 1) > r.size - at)
        return false;
    *out = characters(r.data + at, chars, wide);
    return true;
}

void BiffWorkbook::readGlobals()
{
    qint64 pos = 0;
    Record r;
    Record::next(m_stream, &pos, &r); // the BOF that check() has seen
    QHash<int, NumberFormat> formats;
    QList<int> styleFormats;
    const auto bad = [this](const char* what) { damage = QString::fromUtf8(what); };
    // Stops at the EOF of the globals, since the records after it belong to the sheets. bad() ends
    // the loop too, by setting damage.
    while (damage.isEmpty() && Record::next(m_stream, &pos, &r) && r.type != RecordEof) {
        switch (r.type) {
        case RecordFilePass:
            // The contents of the records that follow are encrypted, so nothing more is read.
            encrypted = true;
            return;
        case RecordCodePage:
            // Names and formats are decoded as they are met, so this applies to the records after
            // it. Stateless keeps half a character at the end of one text out of the next.
            if (r.size >= 2 && !m_biff8)
                m_codePage = QStringDecoder(codecOf(u16(r.data)), QStringConverter::Flag::Stateless);
            break;
        case RecordDateMode:
            m_date1904 = r.size >= 2 && u16(r.data) == 1;
            break;
        case RecordFormat: {
            QString code;
            // The format's number comes first, then its code, whose length takes 2 bytes in BIFF 8
            // and 1 in BIFF 5.
            if (r.size < 2 || !text(r, 2, m_biff8 ? 2 : 1, &code))
                bad("数字格式的记录无效");
            else
                formats.insert(u16(r.data), NumberFormat::fromCode(code));
            break;
        }
        case RecordXf:
            // Only the number of the format is kept. The position in this list is the style number
            // that cells refer to.
            if (r.size >= 4 && styleFormats.size() < MaxStyles)
                styleFormats << u16(r.data + 2);
            break;
        case RecordBoundSheet: {
            SheetEntry sheet;
            if (r.size < 6 || !text(r, 6, 1, &sheet.name)) {
                bad("工作表名称的记录无效");
                break;
            }
            sheet.offset = u32(r.data);
            // Either of the two low bits hides a sheet, so a sheet marked very hidden counts as
            // hidden too.
            sheet.hidden = (quint8(r.data[4]) & 3) != 0;
            // Type 0 is a worksheet. Charts and macro sheets are left out, so an index into
            // `sheets` is not the sheet's position in the workbook.
            if (quint8(r.data[5]) == 0)
                sheets << sheet;
            break;
        }
        case RecordSst: {
            SharedStrings strings;
            strings.add(r.data, r.size);
            // pos moves on only after a CONTINUE record. The first record of another type ends the
            // loop with pos still before it, and the outer loop reads it again.
            for (qint64 next = pos; Record::next(m_stream, &next, &r) && r.type == RecordContinue; pos = next)
                strings.add(r.data, r.size);
            if (!strings.read(&m_strings,
                              [this](const char* at, int chars, bool wide) { return characters(at, chars, wide); }))
                bad("共享文字无效");
            break;
        }
        default:
            break;
        }
    }
    // Styles are resolved once all formats are known, so the order of XF and FORMAT records does
    // not matter. A number without a FORMAT record is taken as a built-in format.
    m_styles.reserve(styleFormats.size());
    for (int id : std::as_const(styleFormats))
        m_styles << formats.value(id, NumberFormat::builtin(id));
}

SheetCell BiffWorkbook::numberCell(double value, quint16 style) const
{
    // An infinity or NaN becomes an empty cell, which place() drops.
    if (!std::isfinite(value))
        return {};
    // A style number beyond the list gets the default format, so the number itself is not lost.
    return (style < m_styles.size() ? m_styles[style] : NumberFormat()).cell(value, m_date1904);
}

// `index` must be a valid index into `sheets`; it is not checked. Only Outcome::Read means a
// complete sheet: after the others `sheet` may be partly filled and `detail` says why.
BiffWorkbook::Outcome BiffWorkbook::readSheet(int index, Sheet* sheet, QString* detail) const
{
    const SheetEntry& entry = sheets[index];
    qint64 pos = entry.offset;
    Record r;
    // The offset comes from the file and may point anywhere, so a BOF record has to be found
    // there.
    if (!Record::next(m_stream, &pos, &r) || r.type != RecordBof) {
        *detail = QStringLiteral("工作表“%1”的开头无效").arg(entry.name);
        return Outcome::Damaged;
    }
    sheet->name = entry.name;
    qint64 cells = 0;
    bool tooLarge = false;
    // Stores a cell and widens the sheet only as far as needed. A later record for the same cell
    // replaces the earlier one.
    const auto place = [&](quint16 row, quint16 column, const SheetCell& cell) {
        if (cell.isEmpty() || tooLarge)
            return;
        if (sheet->rows.size() <= row)
            sheet->rows.resize(row + 1);
        auto& cellsOfRow = sheet->rows[row];
        if (cellsOfRow.size() <= column) {
            // The limit counts the width of rows, gaps included. A first cell in column 9 costs
            // 10, one in column 3 then costs nothing, and one in column 11 costs 2 more. The limit
            // is tested before the row grows.
            cells += column + 1 - cellsOfRow.size();
            if (cells > SheetLimits::MaxCells) {
                tooLarge = true;
                return;
            }
            cellsOfRow.resize(column + 1);
        }
        cellsOfRow[column] = cell;
    };
    // Takes row and column from 0, as the records have them, and shows them from 1.
    const auto damaged = [&](qint64 row, qint64 column, const QString& what) {
        *detail
            = QStringLiteral("工作表“%1”%2的%3").arg(entry.name, SheetMessages::Position(row + 1, column + 1), what);
        return Outcome::Damaged;
    };
    // A formula whose result is a text: the text follows in a STRING record.
    qint64 textResult = -1;
    // Charts embedded in a sheet bring their own BOF … EOF: only the sheet's own records count.
    int depth = 1;
    // Ends at the sheet's own EOF, at the size limit or when no whole record follows. In the last
    // case the cells placed so far stand.
    while (depth > 0 && !tooLarge && Record::next(m_stream, &pos, &r)) {
        if (r.type == RecordBof) {
            ++depth;
            continue;
        }
        if (r.type == RecordEof) {
            --depth;
            continue;
        }
        if (depth != 1)
            continue;
        // A formula of a text result whose STRING record never came: a program wrote the formula
        // without working it out (no spreadsheet program saved the file), so its value is unknown.
        if (textResult >= 0 && r.type != RecordString) {
            place(quint16(textResult >> 16), quint16(textResult & 0xFFFF), SheetCell::fromUncomputed({}));
            textResult = -1;
        }
        // Cell records begin with row, column and style. For other types these values mean nothing
        // and are not used, and the 0 for a record too short serves only the position in a
        // message.
        const quint16 row = r.size >= 2 ? u16(r.data) : 0;
        const quint16 column = r.size >= 4 ? u16(r.data + 2) : 0;
        const quint16 style = r.size >= 6 ? u16(r.data + 4) : 0;
        switch (r.type) {
        case RecordNumber:
            if (r.size < 14)
                return damaged(row, column, QStringLiteral("数字无效"));
            place(row, column, numberCell(doubleAt(r.data + 6), style));
            break;
        case RecordRk:
            if (r.size < 10)
                return damaged(row, column, QStringLiteral("数字无效"));
            place(row, column, numberCell(rkValue(u32(r.data + 6)), style));
            break;
        case RecordMulRk:
            // Row and first column take 4 bytes and the last column 2; between them are items of 6
            // bytes, a style and an RK value.
            if (r.size < 6 || (r.size - 6) % 6 != 0)
                return damaged(row, column, QStringLiteral("数字无效"));
            // A record of 24 bytes holds (24 - 6) / 6 = 3 items; from column 5 they fill columns
            // 5, 6 and 7. The bound on the column keeps the cast to 16 bits from wrapping round.
            for (int i = 0; column + i < 65536 && 4 + 6 * i + 6 <= r.size - 2; ++i) {
                const char* item = r.data + 4 + 6 * i;
                place(row, quint16(column + i), numberCell(rkValue(u32(item + 2)), u16(item)));
            }
            break;
        case RecordLabelSst: {
            if (r.size < 10)
                return damaged(row, column, QStringLiteral("文字无效"));
            const quint32 i = u32(r.data + 6);
            // The number indexes the strings read with the globals, so one past their end is
            // damage.
            if (i >= quint32(m_strings.size()))
                return damaged(row, column, QStringLiteral("共享文字编号“%1”无效").arg(i));
            place(row, column, SheetCell::fromText(m_strings[qsizetype(i)]));
            break;
        }
        case RecordLabel:
        case RecordRichLabel: {
            QString s;
            // The text starts after the 6 bytes of row, column and style. Formatting runs behind
            // it are ignored.
            if (!text(r, 6, 2, &s))
                return damaged(row, column, QStringLiteral("文字无效"));
            place(row, column, SheetCell::fromText(s));
            break;
        }
        case RecordBoolErr:
            if (r.size < 8)
                return damaged(row, column, QStringLiteral("值无效"));
            // Byte 7 tells whether byte 6 is an error code or a truth value.
            place(row, column,
                  r.data[7] ? SheetCell::fromError(errorText(quint8(r.data[6])))
                            : SheetCell::fromBoolean(r.data[6] != 0));
            break;
        case RecordFormula:
            if (r.size < 20)
                return damaged(row, column, QStringLiteral("公式无效"));
            textResult = -1;
            // The result takes the 8 bytes from offset 6. 0xFFFF in its last two would make a
            // double a NaN, so it can mark a result that is no number; byte 6 then gives the kind
            // and byte 8 the value.
            if (u16(r.data + 12) != 0xFFFF)
                place(row, column, numberCell(doubleAt(r.data + 6), style));
            else if (r.data[6] == 0)
                textResult = qint64(row) << 16 | column;
            else if (r.data[6] == 1)
                place(row, column, SheetCell::fromBoolean(r.data[8] != 0));
            else if (r.data[6] == 2)
                place(row, column, SheetCell::fromError(errorText(quint8(r.data[8]))));
            else if (r.data[6] == 3)
                // An empty result: what a program that writes formulas without working them out
                // stores for every one, so the value cannot be told.
                place(row, column, SheetCell::fromUncomputed({}));
            break;
        case RecordString:
            if (textResult >= 0) {
                QString s;
                if (!text(r, 0, 2, &s))
                    return damaged(textResult >> 16, textResult & 0xFFFF, QStringLiteral("公式结果无效"));
                // The waiting cell is packed as row * 65536 + column: 131075 is row 2, column 3.
                // Since 0 is the first cell, -1 stands for none.
                place(quint16(textResult >> 16), quint16(textResult & 0xFFFF), SheetCell::fromText(s));
                textResult = -1;
            }
            break;
        case RecordDimensions: {
            // The record gives the row and column after the last used ones, in wider fields for
            // BIFF 8. The product is taken in 64 bits, as a 32-bit row times a 16-bit column can
            // exceed 32.
            const qint64 claimed = m_biff8 && r.size >= 12 ? qint64(u32(r.data + 4)) * u16(r.data + 10)
                : !m_biff8 && r.size >= 8                  ? qint64(u16(r.data + 2)) * u16(r.data + 6)
                                                           : 0;
            tooLarge = claimed > SheetLimits::MaxCells;
            break;
        }
        case RecordMergedCells: {
            // Takes no more ranges than the record has bytes for: 18 bytes hold (18 - 2) / 8 = 2,
            // whatever the count says.
            const int count = r.size >= 2 ? std::min<int>(u16(r.data), (r.size - 2) / 8) : 0;
            for (int i = 0; i < count && sheet->merges.size() < SheetLimits::MaxMergeRanges; ++i) {
                const char* m = r.data + 2 + 8 * i;
                // The record lists both rows before both columns. Minimum and maximum put a range
                // given backwards in order.
                const MergeRange range { std::min(u16(m), u16(m + 2)), std::min(u16(m + 4), u16(m + 6)),
                                         std::max(u16(m), u16(m + 2)), std::max(u16(m + 4), u16(m + 6)) };
                // A range of one cell merges nothing and is dropped.
                if (range.firstRow != range.lastRow || range.firstColumn != range.lastColumn)
                    sheet->merges << range;
            }
            break;
        }
        default:
            break;
        }
    }
    // The sheet's EOF leaves the loop before the check for a missing text, so a formula at the
    // very end is settled here. This has to come before the test of tooLarge, which place() may
    // still set.
    if (textResult >= 0)
        place(quint16(textResult >> 16), quint16(textResult & 0xFFFF), SheetCell::fromUncomputed({}));
    if (tooLarge) {
        *detail = QStringLiteral("超过 %1 个单元格").arg(SheetLimits::MaxCells);
        return Outcome::TooLarge;
    }
    sheet->trim();
    return Outcome::Read;
}
