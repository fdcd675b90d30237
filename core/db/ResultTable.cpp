// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/ResultTable.h"

#include "core/db/VariantKind.h"

#include <QStringDecoder>

#include <cstring>

namespace {

// Eight bytes at a time, the last word overlapping the one before: the texts are short, and a
// collision costs only a comparison.
size_t textHash(const char* p, qsizetype n)
{
    // Copied with memcpy because a text may start at any address, where reading a quint64 directly
    // would need alignment.
    const auto word = [](const char* at) {
        quint64 w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    const auto half = [](const char* at) {
        quint32 w;
        std::memcpy(&w, at, sizeof w);
        return quint64(w);
    };
    // The length goes in first, so texts that give the same words but differ in length start from
    // different values.
    quint64 h = quint64(n) * 0x9E3779B97F4A7C15u;
    const auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xFF51AFD7ED558CCDu;
        h ^= h >> 32;
    };
    if (n >= 8) {
        // With 20 bytes the loop takes the words at 0 and 8, and the last word starts at 12. With
        // exactly 8 the loop does not run, and nothing is read past the end.
        const char* last = p + n - 8;
        for (; p < last; p += 8)
            mix(word(p));
        mix(word(last));
    } else if (n >= 4) {
        // For 4 to 7 bytes the two halves overlap: with 5 bytes they cover 0 to 3 and 1 to 4.
        mix(half(p) | half(p + n - 4) << 32);
    } else if (n > 0) {
        // First, middle and last byte cover all of a text of up to three bytes; with one byte they
        // are the same one.
        mix(quint64(quint8(p[0])) | quint64(quint8(p[n / 2])) << 8 | quint64(quint8(p[n - 1])) << 16);
    }
    return size_t(h);
}

} // namespace

// The cells are counted from m_columns, as the parameter has been moved from by then. This needs
// m_columns to be declared before m_cols, since members are initialised in the order of
// declaration.
ResultTable::ResultTable(QVector<Column> columns)
    : m_columns(std::move(columns))
    , m_cols(size_t(m_columns.size()))
{
}

// Ignores case. Of several columns with the same name the first is found; -1 means there is none.
int ResultTable::indexOf(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ResultTable::appendRow()
{
    // Every column grows together, so that kinds and words stay as long as the row count.
    for (auto& c : m_cols) {
        c.kinds.push_back(Kind::Null);
        c.words.push_back(0);
    }
    return m_rows++;
}

int ResultTable::appendRows(int count)
{
    // Room for a few more rows: a window places the rows it writes among a million it read, and
    // a column without room would be copied whole, its old and new storage held at once.
    const size_t rows = size_t(m_rows) + size_t(count);
    // A million rows reserve 1,000,000 + 31,250 + 256 = 1,031,506 places.
    const size_t room = rows + rows / 32 + 256;
    for (auto& c : m_cols) {
        c.kinds.reserve(room);
        c.words.reserve(room);
        // Fills only the new rows with null; rows already there keep their values.
        c.kinds.resize(rows, Kind::Null);
        c.words.resize(rows, 0);
    }
    const int first = m_rows;
    m_rows += count;
    return first;
}

void ResultTable::setNull(int row, int col)
{
    setSlot(row, col, Kind::Null, 0);
}

void ResultTable::setInt(int row, int col, qint64 v)
{
    setSlot(row, col, Kind::Int, quint64(v));
}

// Keeps the bit pattern and not a converted number, so realAt() gives back exactly the same
// double.
void ResultTable::setReal(int row, int col, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    setSlot(row, col, Kind::Real, bits);
}

void ResultTable::setText(int row, int col, const char* utf8, qsizetype len)
{
    // kMaxInlineLength also serves as the mask that takes the length out of a slot's low 24 bits,
    // so the limit and the slot layout have to change together.
    if (quint64(len) >= kMaxInlineLength) {
        m_large.emplace_back(utf8, len);
        // Long texts keep the Text kind; the top bit of the slot marks them.
        setSlot(row, col, Kind::Text, (quint64(1) << 63) | quint64(m_large.size() - 1));
        return;
    }
    setSlot(row, col, Kind::Text, arenaSlot(m_cols[col], utf8, len));
}

// Stores a text once per column while the column has few different ones: an open-addressed table
// of slots finds an equal text, and its slot is used again.
quint64 ResultTable::arenaSlot(Cells& c, const char* utf8, qsizetype len)
{
    // Slots of inline texts never have the top bit set, so all ones marks a free entry.
    constexpr quint64 kFree = ~quint64(0);
    const auto store = [&] {
        // Offset above, length in the low 24 bits: offset 100 and length 5 give 100 * 2^24 + 5.
        // The offset has to stay below 2^39 to leave the top bit clear.
        const quint64 offset = m_arena.size();
        m_arena.insert(m_arena.end(), utf8, utf8 + len);
        return (offset << 24) | quint64(len);
    };
    if (c.distinctOff)
        return store();
    if (c.distinct.empty())
        c.distinct.assign(kFirstDistinctSlots, kFree);
    // Masking works only while the size is a power of two; kFirstDistinctSlots has to be one, and
    // doubling keeps it so.
    size_t mask = c.distinct.size() - 1;
    size_t i = textHash(utf8, len) & mask;
    for (;; i = (i + 1) & mask) {
        const quint64 entry = c.distinct[i];
        if (entry == kFree)
            break;
        // The length is compared first, and an empty text skips memcmp, which may not be given a
        // null pointer.
        if ((entry & kMaxInlineLength) == quint64(len)
            && (len == 0 || std::memcmp(m_arena.data() + (entry >> 24), utf8, size_t(len)) == 0))
            return entry;
    }
    const quint64 slot = store();
    // Too many different texts: the column stops looking for repeats. Swapping with an empty
    // vector frees the table's memory, and slots already given stay good because they point into
    // the arena.
    if (++c.distinctCount >= kDistinctTexts) {
        c.distinctOff = true;
        std::vector<quint64>().swap(c.distinct);
        return slot;
    }
    c.distinct[i] = slot;
    // At most half full: twice the room, every text in its new place.
    if (c.distinctCount * 2 >= c.distinct.size()) {
        std::vector<quint64> wider(c.distinct.size() * 2, kFree);
        mask = wider.size() - 1;
        for (const quint64 entry : c.distinct) {
            if (entry == kFree)
                continue;
            // The hash is not kept, so it is worked out again from the arena's bytes. The entries
            // all differ, so a free place is all that is looked for.
            size_t j = textHash(m_arena.data() + (entry >> 24), qsizetype(entry & kMaxInlineLength)) & mask;
            while (wider[j] != kFree)
                j = (j + 1) & mask;
            wider[j] = entry;
        }
        c.distinct.swap(wider);
    }
    return slot;
}

void ResultTable::setDate(int row, int col, const QDate& d)
{
    if (!d.isValid())
        return setNull(row, col);
    setSlot(row, col, Kind::Date, quint64(d.toJulianDay()));
}

void ResultTable::setDateTime(int row, int col, const QDateTime& dt)
{
    if (!dt.isValid())
        return setNull(row, col);
    setSlot(row, col, Kind::DateTime, quint64(dt.toMSecsSinceEpoch()));
}

void ResultTable::setBlob(int row, int col, const QByteArray& b)
{
    m_large.push_back(b);
    // A plain index without the top bit; the Blob kind alone says that it points into m_large.
    setSlot(row, col, Kind::Blob, quint64(m_large.size() - 1));
}

void ResultTable::setValue(int row, int col, const QVariant& v)
{
    switch (variantKind(v)) {
    case VariantKind::Null:
        return setNull(row, col);
    case VariantKind::Integer:
        return setInt(row, col, v.toLongLong());
    case VariantKind::Real:
        return setReal(row, col, v.toDouble());
    case VariantKind::Date:
        return setDate(row, col, v.toDate());
    case VariantKind::DateTime:
        return setDateTime(row, col, v.toDateTime());
    case VariantKind::Bytes:
        return setBlob(row, col, v.toByteArray());
    case VariantKind::Text: {
        // The bytes need to live only until setText() has stored its own copy.
        const QByteArray utf8 = v.toString().toUtf8();
        return setText(row, col, utf8.constData(), utf8.size());
    }
    }
}

// A real loses its fraction towards zero, 2.9 to 2 and -2.9 to -2. Null, and a text that is no
// number, give 0.
qint64 ResultTable::intAt(int row, int col) const
{
    switch (kind(row, col)) {
    case Kind::Int:
        return qint64(m_cols[col].words[row]);
    case Kind::Real:
        return qint64(realAt(row, col));
    default:
        return value(row, col).toLongLong();
    }
}

// Does not look at the kind: for a cell that is not Real the result is meaningless.
double ResultTable::realAt(int row, int col) const
{
    const quint64 bits = m_cols[col].words[row];
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

double ResultTable::numberAt(int row, int col) const
{
    switch (kind(row, col)) {
    case Kind::Int:
        return double(qint64(m_cols[col].words[row]));
    case Kind::Real:
        return realAt(row, col);
    default:
        return value(row, col).toDouble();
    }
}

// For Text and Blob cells only. An inline text comes back as a view into the arena, not a copy, so
// it must not be kept once texts are added or the table is gone.
QByteArray ResultTable::bytesAt(int row, int col) const
{
    const quint64 slot = m_cols[col].words[row];
    if (kind(row, col) == Kind::Blob)
        return m_large[slot];
    if (slot >> 63)
        return m_large[slot & ~(quint64(1) << 63)];
    const quint64 offset = slot >> 24;
    const quint64 len = slot & kMaxInlineLength;
    return QByteArray::fromRawData(m_arena.data() + offset, qsizetype(len));
}

// For other kinds than Text and Blob the view points at *scratch, which has to outlive it. A null
// written by setNull() gives the same eight zero bytes as the integer 0, so a comparison needs the
// kind as well.
QByteArrayView ResultTable::storedBytes(int row, int col, quint64* scratch) const
{
    const quint64 slot = m_cols[col].words[row];
    if (kind(row, col) == Kind::Text && !(slot >> 63))
        return QByteArrayView(m_arena.data() + (slot >> 24), qsizetype(slot & kMaxInlineLength));
    if (kind(row, col) == Kind::Text || kind(row, col) == Kind::Blob)
        return QByteArrayView(m_large[slot & ~(quint64(1) << 63)]);
    *scratch = slot;
    return QByteArrayView(reinterpret_cast<const char*>(scratch), qsizetype(sizeof *scratch));
}

QString ResultTable::textAt(int row, int col) const
{
    switch (kind(row, col)) {
    case Kind::Null:
        return {};
    case Kind::Text: {
        const QByteArray b = bytesAt(row, col);
        // Qt's plain decoding drops a byte order mark at the start: a name may begin with one
        // (U+FEFF), and what is stored is what comes back.
        if (b.startsWith("\xEF\xBB\xBF")) {
            QStringDecoder keepingMark(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
            return keepingMark(b);
        }
        return QString::fromUtf8(b.constData(), b.size());
    }
    default:
        return value(row, col).toString();
    }
}

QVariant ResultTable::value(int row, int col) const
{
    const quint64 slot = m_cols[col].words[row];
    switch (kind(row, col)) {
    case Kind::Null:
        return {};
    case Kind::Int:
        return QVariant(qlonglong(slot));
    case Kind::Real:
        return QVariant(realAt(row, col));
    case Kind::Text:
        return QVariant(textAt(row, col));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(qint64(slot)));
    case Kind::DateTime:
        // Only the instant is stored: whatever time zone went in, local time comes out.
        return QVariant(QDateTime::fromMSecsSinceEpoch(qint64(slot)));
    case Kind::Blob:
        return QVariant(QByteArray(bytesAt(row, col)));
    }
    return {};
}

// *out may be used only when this returns true. Blanks around a text do not count, and the decimal
// sign is a point: " 12.5 " is a number, "12,5" is not.
static bool isNumeric(const QVariant& v, double* out)
{
    switch (variantKind(v)) {
    case VariantKind::Integer:
    case VariantKind::Real:
        *out = v.toDouble();
        return true;
    case VariantKind::Text: {
        bool ok = false;
        *out = v.toString().trimmed().toDouble(&ok);
        return ok;
    }
    default:
        return false;
    }
}

bool ResultTable::matches(int row, int col, const QVariant& v) const
{
    const bool wantNull = !v.isValid() || v.isNull();
    const Kind k = kind(row, col);
    // Null matches null and nothing else.
    if (k == Kind::Null || wantNull)
        return k == Kind::Null && wantNull;
    if (k == Kind::Int || k == Kind::Real) {
        double want;
        // Both sides are compared as doubles, so the text "12.0" matches the integer 12. want is
        // read only after isNumeric() has set it.
        return isNumeric(v, &want) && numberAt(row, col) == want;
    }
    if (k == Kind::Date && v.typeId() == QMetaType::QDate)
        return value(row, col).toDate() == v.toDate();
    // A date cell compared with a text ends here in ISO form, so it matches "2024-03-05".
    return textAt(row, col).compare(v.toString(), Qt::CaseInsensitive) == 0;
}

void ResultTable::copyRow(int row, const ResultTable& from, int fromRow)
{
    // Goes through value() because a slot's offset or index means something only in its own table.
    // Columns that the other table lacks keep what they hold.
    for (int c = 0; c < columnCount() && c < from.columnCount(); ++c)
        setValue(row, c, from.value(fromRow, c));
}
