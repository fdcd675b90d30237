#include "sheets/XlsReader.h"

#include "sheets/CompoundFile.h"
#include "sheets/LittleEndian.h"
#include "sheets/SheetLimits.h"
#include "sheets/SheetMessages.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringDecoder>

#include <cmath>
#include <cstring>

#include <freexl.h>

namespace {

using LittleEndian::u16;
using LittleEndian::u32;

constexpr quint16 RecordBof = 0x0809;
constexpr quint16 RecordEof = 0x000A;
constexpr quint16 RecordFilePass = 0x002F;
constexpr quint16 RecordBoundSheet = 0x0085;
constexpr quint16 RecordDimensions = 0x0200;
constexpr quint16 RecordMergedCells = 0x00E5;
constexpr quint16 RecordCodePage = 0x0042;
constexpr quint16 RecordFormula = 0x0006;
constexpr quint16 RecordString = 0x0207;
constexpr quint16 RecordBoolErr = 0x0205;

// One record of a workbook stream: its type and its data, inside the stream.
struct Record
{
    quint16 type = 0;
    const char* data = nullptr;
    int size = 0;
};

// Walks the records of the stream from `pos`; false at its end or at a record cut short.
bool nextRecord(const QByteArray& stream, qint64* pos, Record* r)
{
    if (*pos < 0 || *pos + 4 > stream.size())
        return false;
    const char* p = stream.constData() + *pos;
    r->type = u16(p);
    r->size = u16(p + 2);
    if (*pos + 4 + r->size > stream.size())
        return false;
    r->data = p + 4;
    *pos += 4 + r->size;
    return true;
}

// What the workbook's own records say before libfreexl reads it.
struct WorkbookRecords
{
    struct Sheet
    {
        bool worksheet = false;
        bool hidden = false;
        qint64 cells = 0; // rows × columns its dimensions claim
        QList<MergeRange> merges;
        // Cells libfreexl leaves empty or reads as numbers: the last results of formulas,
        // booleans and error values; by row << 16 | column.
        QHash<quint32, SheetCell> values;
    };
    bool understood = false; // BIFF 5 or 8 with a sheet list; older files are left to libfreexl
    bool encrypted = false;
    quint16 codePage = 1252; // of BIFF 5 texts
    QList<Sheet> sheets;
};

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

// A text of a STRING record: BIFF 8 says per text whether its characters take one byte or
// two; BIFF 5 texts are in the workbook's code page.
QString stringRecordText(const Record& r, bool biff8, quint16 codePage)
{
    if (r.size < 3)
        return {};
    const int chars = u16(r.data);
    if (!biff8) {
        const QByteArray bytes(r.data + 2, std::min(chars, r.size - 2));
        const char* name = codePage == 936 ? "GBK"
            : codePage == 950              ? "Big5"
            : codePage == 1252             ? "windows-1252"
                                           : nullptr;
        QStringDecoder decoder(name ? name : "ISO-8859-1");
        return decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    }
    const quint8 flags = quint8(r.data[2]);
    int at = 3 + ((flags & 0x08) ? 2 : 0) + ((flags & 0x04) ? 4 : 0);
    if (flags & 0x01) {
        QString text;
        for (int i = 0; i < chars && at + 2 <= r.size; ++i, at += 2)
            text += QChar(u16(r.data + at));
        return text;
    }
    return QString::fromLatin1(r.data + at, std::max(0, std::min(chars, r.size - at)));
}

void readSheetRecords(const QByteArray& stream, qint64 pos, bool biff8, quint16 codePage, WorkbookRecords::Sheet* sheet)
{
    Record r;
    if (!nextRecord(stream, &pos, &r) || r.type != RecordBof)
        return;
    const auto keep = [&](quint32 place, const SheetCell& cell) {
        if (sheet->values.size() < SheetLimits::MaxCells)
            sheet->values.insert(place, cell);
    };
    // A formula whose result is a text: the text follows in a STRING record.
    qint64 textResult = -1;
    // Charts embedded in a sheet bring their own BOF … EOF: only the sheet's own records count.
    int depth = 1;
    while (depth > 0 && nextRecord(stream, &pos, &r)) {
        if (r.type == RecordBof)
            ++depth;
        else if (r.type == RecordEof)
            --depth;
        else if (depth != 1)
            continue;
        else if (r.type == RecordFormula && r.size >= 20) {
            const quint32 place = quint32(u16(r.data)) << 16 | u16(r.data + 2);
            textResult = -1;
            if (u16(r.data + 12) != 0xFFFF) {
                double value;
                std::memcpy(&value, r.data + 6, 8);
                value = qFromLittleEndian(value);
                if (std::isfinite(value))
                    keep(place, SheetCell::fromNumber(value));
            } else if (r.data[6] == 0) {
                textResult = place;
            } else if (r.data[6] == 1) {
                keep(place, SheetCell::fromBoolean(r.data[8] != 0));
            } else if (r.data[6] == 2) {
                keep(place, SheetCell::fromError(errorText(quint8(r.data[8]))));
            }
        } else if (r.type == RecordString && textResult >= 0) {
            keep(quint32(textResult), SheetCell::fromText(stringRecordText(r, biff8, codePage)));
            textResult = -1;
        } else if (r.type == RecordBoolErr && r.size >= 8) {
            keep(quint32(u16(r.data)) << 16 | u16(r.data + 2),
                 r.data[7] ? SheetCell::fromError(errorText(quint8(r.data[6])))
                           : SheetCell::fromBoolean(r.data[6] != 0));
        } else if (r.type == RecordDimensions) {
            if (biff8 && r.size >= 12)
                sheet->cells = qint64(u32(r.data + 4)) * u16(r.data + 10);
            else if (!biff8 && r.size >= 8)
                sheet->cells = qint64(u16(r.data + 2)) * u16(r.data + 6);
        } else if (r.type == RecordMergedCells && r.size >= 2) {
            const int count = std::min<int>(u16(r.data), (r.size - 2) / 8);
            for (int i = 0; i < count && sheet->merges.size() < SheetLimits::MaxMergeRanges; ++i) {
                const char* m = r.data + 2 + 8 * i;
                const MergeRange range { std::min(u16(m), u16(m + 2)), std::min(u16(m + 4), u16(m + 6)),
                                         std::max(u16(m), u16(m + 2)), std::max(u16(m + 4), u16(m + 6)) };
                if (range.firstRow != range.lastRow || range.firstColumn != range.lastColumn)
                    sheet->merges << range;
            }
        }
    }
}

WorkbookRecords readWorkbookRecords(const QByteArray& stream)
{
    WorkbookRecords w;
    qint64 pos = 0;
    Record r;
    if (!nextRecord(stream, &pos, &r) || r.type != RecordBof || r.size < 4)
        return w;
    const quint16 version = u16(r.data);
    if (version != 0x0600 && version != 0x0500)
        return w;
    const bool biff8 = version == 0x0600;
    w.understood = true;
    QList<qint64> offsets;
    while (nextRecord(stream, &pos, &r) && r.type != RecordEof) {
        if (r.type == RecordFilePass) {
            w.encrypted = true;
            return w;
        }
        if (r.type == RecordCodePage && r.size >= 2)
            w.codePage = u16(r.data);
        if (r.type == RecordBoundSheet && r.size >= 6) {
            WorkbookRecords::Sheet sheet;
            sheet.hidden = (quint8(r.data[4]) & 3) != 0;
            sheet.worksheet = quint8(r.data[5]) == 0;
            w.sheets << sheet;
            offsets << u32(r.data);
        }
    }
    for (qsizetype i = 0; i < w.sheets.size(); ++i) {
        if (w.sheets[i].worksheet)
            readSheetRecords(stream, offsets[i], biff8, w.codePage, &w.sheets[i]);
    }
    return w;
}

// libfreexl gives dates and times as texts.
SheetCell dateCell(const char* text, SheetCell::Kind kind)
{
    static const QDate epoch(1899, 12, 30);
    const QString s = QString::fromUtf8(text);
    if (kind == SheetCell::Kind::Time) {
        const QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
        return t.isValid() ? SheetCell::fromDays(t.msecsSinceStartOfDay() / 86400000.0, kind) : SheetCell::fromText(s);
    }
    const QDateTime dt = kind == SheetCell::Kind::Date
        ? QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0))
        : QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        return SheetCell::fromText(s);
    return SheetCell::fromDays(double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0, kind);
}

} // namespace

XlsReader::~XlsReader()
{
    if (m_handle)
        freexl_close(m_handle);
}

std::unique_ptr<XlsReader> XlsReader::open(const QString& path, QByteArray bytes, const QString& file, QString* error)
{
    QString detail;
    const std::optional<CompoundFile> compound = CompoundFile::parse(std::move(bytes), &detail);
    if (!compound) {
        *error = SheetMessages::Damaged(file, detail);
        return nullptr;
    }
    if (compound->hasStream(QStringLiteral("EncryptedPackage"))
        || compound->hasStream(QStringLiteral("EncryptionInfo"))) {
        *error = SheetMessages::Encrypted();
        return nullptr;
    }
    const QString streamName = compound->hasStream(QStringLiteral("Workbook")) ? QStringLiteral("Workbook")
        : compound->hasStream(QStringLiteral("Book"))                          ? QStringLiteral("Book")
                                                                               : QString();
    if (streamName.isEmpty()) {
        *error = SheetMessages::NotASpreadsheet(file);
        return nullptr;
    }
    const std::optional<QByteArray> stream = compound->stream(streamName, &detail);
    if (!stream) {
        *error = SheetMessages::Damaged(file, detail);
        return nullptr;
    }
    const WorkbookRecords records = readWorkbookRecords(*stream);
    if (records.encrypted) {
        *error = SheetMessages::Encrypted();
        return nullptr;
    }
    qint64 cells = 0;
    for (const auto& s : records.sheets) {
        cells += s.cells;
        if (s.cells > SheetLimits::MaxCells || cells > 4 * SheetLimits::MaxCells) {
            *error = SheetMessages::TooLarge(file, QStringLiteral("超过 %1 个单元格").arg(SheetLimits::MaxCells));
            return nullptr;
        }
    }

    std::unique_ptr<XlsReader> reader(new XlsReader);
    reader->m_file = file;
    const QByteArray native = QFile::encodeName(path);
    const int rc = freexl_open(native.constData(), &reader->m_handle);
    if (rc != FREEXL_OK) {
        *error = rc == FREEXL_FILE_NOT_FOUND ? SheetMessages::CannotOpen(file, QStringLiteral("文件不存在"))
            : rc == FREEXL_INSUFFICIENT_MEMORY
            ? SheetMessages::TooLarge(file, QStringLiteral("内存不足"))
            : SheetMessages::Damaged(file, QStringLiteral("工作簿的记录无效（%1）").arg(rc));
        return nullptr;
    }
    unsigned int info = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        *error = SheetMessages::Encrypted();
        return nullptr;
    }
    unsigned int count = 0;
    if (freexl_get_info(reader->m_handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count == 0) {
        *error = SheetMessages::NoSheets(file);
        return nullptr;
    }

    // Our records name every sheet, libfreexl perhaps only the worksheets: pair them up by order.
    QList<WorkbookRecords::Sheet> ours;
    for (const auto& s : records.sheets) {
        if (s.worksheet || qsizetype(count) == records.sheets.size())
            ours << s;
    }
    if (ours.size() != qsizetype(count))
        ours.clear();
    for (unsigned int i = 0; i < count && i < 65536; ++i) {
        const char* name = nullptr;
        SheetInfo sheet;
        if (freexl_get_worksheet_name(reader->m_handle, quint16(i), &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        if (!ours.isEmpty()) {
            sheet.merges = ours[i].merges;
            sheet.values = ours[i].values;
        }
        reader->addSheet(sheet.name, !ours.isEmpty() && ours[i].hidden);
        reader->m_sheets << sheet;
    }
    return reader;
}

SheetReader::Result XlsReader::readAt(int index)
{
    Result result;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, quint16(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        result.error = SheetMessages::Damaged(m_file, QStringLiteral("工作表“%1”无法读取").arg(m_sheets[index].name));
        return result;
    }
    if (qint64(rows) * columns > SheetLimits::MaxCells || rows > unsigned(SheetLimits::MaxRows)) {
        result.error = SheetMessages::TooLarge(m_file, QStringLiteral("超过 %1 个单元格").arg(SheetLimits::MaxCells));
        return result;
    }
    Sheet& sheet = result.sheet;
    sheet.name = m_sheets[index].name;
    sheet.merges = m_sheets[index].merges;
    const QHash<quint32, SheetCell>& values = m_sheets[index].values;
    sheet.rows.resize(rows);
    for (unsigned int r = 0; r < rows; ++r) {
        QList<SheetCell>& row = sheet.rows[r];
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue v {};
            if (freexl_get_cell_value(m_handle, r, c, &v) != FREEXL_OK)
                continue;
            SheetCell cell;
            switch (v.type) {
            case FREEXL_CELL_INT:
                cell = SheetCell::fromNumber(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = SheetCell::fromNumber(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = SheetCell::fromText(v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString());
                break;
            case FREEXL_CELL_DATE:
                cell = dateCell(v.value.text_value, SheetCell::Kind::Date);
                break;
            case FREEXL_CELL_DATETIME:
                cell = dateCell(v.value.text_value, SheetCell::Kind::DateTime);
                break;
            case FREEXL_CELL_TIME:
                cell = dateCell(v.value.text_value, SheetCell::Kind::Time);
                break;
            default:
                break;
            }
            const auto own = values.constFind(quint32(r) << 16 | c);
            if (own != values.constEnd() && (cell.isEmpty() || cell.kind == SheetCell::Kind::Number))
                cell = *own;
            if (cell.isEmpty())
                continue;
            if (row.size() <= c)
                row.resize(c + 1);
            row[c] = cell;
        }
    }
    sheet.trim();
    return result;
}
