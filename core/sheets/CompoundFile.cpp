// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/CompoundFile.h"

#include "core/sheets/LittleEndian.h"
#include "core/sheets/SheetLimits.h"

namespace {

using LittleEndian::u16;
using LittleEndian::u32;
using LittleEndian::u64;

// Opens a container of numbered sectors and hands out its streams by name. parse checks the
// header, pads the bytes to whole sectors, then builds the allocation table, the directory entries
// and the mini stream in turn; the later steps read through what the earlier ones filled in, so
// their order is fixed. After that the object is only read: stream finds an entry and follows its
// chain in one of two tables, chosen by the entry's size.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FreeSector = 0xFFFFFFFF;
constexpr quint32 MaxRegularSector = 0xFFFFFFFA;
constexpr int MiniSectorSize = 64;
constexpr int EntrySize = 128;
const char Signature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

} // namespace

bool CompoundFile::hasSignature(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArrayView(Signature, 8));
}

// The header takes the first sector's place, so sector 0 starts one sector into the file: with
// 512-byte sectors, id 2 lies at 3 * 512 = 1536. parse has sized m_bytes to m_sectorCount + 1
// sectors, so an id that passes the test has all its bytes.
const char* CompoundFile::sector(quint32 id) const
{
    if (id >= m_sectorCount)
        return nullptr;
    return m_bytes.constData() + qint64(id + 1) * m_sectorSize;
}

std::optional<QList<quint32>> CompoundFile::chain(const QList<quint32>& table, quint32 start, qsizetype limit)
{
    QList<quint32> ids;
    quint32 id = start;
    while (id != EndOfChain) {
        // The id is checked before it indexes the table, the start included. A start of EndOfChain
        // never gets here and gives an empty list, not a failure.
        if (id >= quint32(table.size()) || ids.size() >= limit)
            return std::nullopt;
        ids << id;
        id = table[id];
    }
    return ids;
}

bool CompoundFile::readChain(quint32 start, QByteArray* out) const
{
    const auto ids = chain(m_fat, start, m_sectorCount);
    if (!ids || qint64(ids->size()) * m_sectorSize > SheetLimits::MaxFileBytes)
        return false;
    out->reserve(ids->size() * m_sectorSize);
    for (quint32 id : *ids) {
        const char* s = sector(id);
        // The table can describe more sectors than the file holds: one 512-byte table sector has
        // 128 entries even in a file of ten sectors, so an id that chain accepts may still have no
        // bytes.
        if (!s)
            return false;
        out->append(s, m_sectorSize);
    }
    return true;
}

std::optional<CompoundFile> CompoundFile::parse(QByteArray bytes, QString* detail)
{
    CompoundFile f;
    if (!hasSignature(bytes) || bytes.size() < 512) {
        *detail = QStringLiteral("文件头不完整");
        return std::nullopt;
    }
    const char* h = bytes.constData();
    const quint16 shift = u16(h + 0x1E);
    if (u16(h + 0x1C) != 0xFFFE || (shift != 9 && shift != 12) || u16(h + 0x20) != 6) {
        *detail = QStringLiteral("文件头无效");
        return std::nullopt;
    }
    f.m_sectorSize = 1 << shift;
    // A last sector cut short is padded: some programs write files that end early.
    const qint64 sectors = (qint64(bytes.size()) - f.m_sectorSize + f.m_sectorSize - 1) / f.m_sectorSize;
    // With 512-byte sectors, 1300 bytes give 1299 / 512 = 2 sectors after the header, the second
    // one padded; a header alone gives 0 and is refused.
    if (sectors <= 0) {
        *detail = QStringLiteral("文件不完整");
        return std::nullopt;
    }
    f.m_sectorCount = quint32(std::min<qint64>(sectors, MaxRegularSector));
    bytes.resize(qint64(f.m_sectorCount + 1) * f.m_sectorSize, '\0');
    // Resizing may move the buffer, so h is taken again; the move into m_bytes hands over that
    // same buffer, and h stays good for the header reads below.
    h = bytes.constData();
    f.m_bytes = std::move(bytes);
    f.m_miniCutoff = u32(h + 0x38);

    // The sectors of the allocation table: 109 in the header, more in a chain of their own.
    const quint32 fatSectors = u32(h + 0x2C);
    if (fatSectors > f.m_sectorCount) {
        *detail = QStringLiteral("分配表无效");
        return std::nullopt;
    }
    QList<quint32> fatIds;
    // These ids fill the header from 0x4C up to byte 512, one reason why shorter input is refused
    // at the top.
    for (int i = 0; i < 109 && quint32(fatIds.size()) < fatSectors; ++i)
        fatIds << u32(h + 0x4C + 4 * i);
    quint32 difat = u32(h + 0x44);
    // The last number of such a sector is the id of the next one: 512 / 4 - 1 = 127 table ids,
    // then the link.
    const int perDifat = f.m_sectorSize / 4 - 1;
    quint32 difatRead = 0;
    while (quint32(fatIds.size()) < fatSectors && difat != EndOfChain && difat != FreeSector) {
        const char* s = f.sector(difat);
        if (!s || ++difatRead > f.m_sectorCount) {
            *detail = QStringLiteral("分配表无效");
            return std::nullopt;
        }
        for (int i = 0; i < perDifat && quint32(fatIds.size()) < fatSectors; ++i)
            fatIds << u32(s + 4 * i);
        difat = u32(s + 4 * perDifat);
    }
    f.m_fat.reserve(qsizetype(fatIds.size()) * (f.m_sectorSize / 4));
    for (quint32 id : std::as_const(fatIds)) {
        const char* s = f.sector(id);
        if (!s) {
            *detail = QStringLiteral("分配表无效");
            return std::nullopt;
        }
        for (int i = 0; i < f.m_sectorSize / 4; ++i)
            f.m_fat << u32(s + 4 * i);
    }

    QByteArray directory;
    if (!f.readChain(u32(h + 0x30), &directory)) {
        *detail = QStringLiteral("目录无效");
        return std::nullopt;
    }
    for (qsizetype at = 0; at + EntrySize <= directory.size(); at += EntrySize) {
        const char* e = directory.constData() + at;
        Entry entry;
        entry.type = quint8(e[0x42]);
        if (entry.type == 0)
            continue;
        const int nameBytes = std::min<int>(u16(e + 0x40), 64);
        // The stated length is in bytes and counts the closing zero: "Workbook" is stored as 18,
        // and 18 / 2 - 1 = 8 characters. The cap of 64 keeps the loop inside the name field, and a
        // length of 0 gives an empty name.
        const int chars = std::max(0, nameBytes / 2 - 1);
        for (int i = 0; i < chars; ++i)
            entry.name += QChar(u16(e + 2 * i));
        entry.start = u32(e + 0x74);
        // With 512-byte sectors only the low half of the size field is used; the upper four bytes
        // are ignored.
        entry.size = shift == 9 ? u32(e + 0x78) : u64(e + 0x78);
        f.m_entries << entry;
    }
    // The root must be the first entry kept, because the mini stream below is found through it.
    if (f.m_entries.isEmpty() || f.m_entries.first().type != 5) {
        *detail = QStringLiteral("目录无效");
        return std::nullopt;
    }

    // The small streams live in the mini stream, the root entry's chain, with a table of their own.
    const Entry& root = f.m_entries.first();
    if (root.size > 0) {
        const quint32 miniFatStart = u32(h + 0x3C);
        QByteArray miniFat;
        if (miniFatStart != EndOfChain && !f.readChain(miniFatStart, &miniFat)) {
            *detail = QStringLiteral("小流分配表无效");
            return std::nullopt;
        }
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            f.m_miniFat << u32(miniFat.constData() + at);
        if (!f.readChain(root.start, &f.m_miniStream)) {
            *detail = QStringLiteral("小流无效");
            return std::nullopt;
        }
    }
    return f;
}

QStringList CompoundFile::streamNames() const
{
    QStringList names;
    for (const Entry& e : m_entries) {
        if (e.type == 2)
            names << e.name;
    }
    return names;
}

bool CompoundFile::hasStream(const QString& name) const
{
    for (const Entry& e : m_entries) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<QByteArray> CompoundFile::stream(const QString& name, QString* detail) const
{
    const Entry* entry = nullptr;
    for (const Entry& e : m_entries) {
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0) {
            entry = &e;
            break;
        }
    }
    if (!entry) {
        *detail = QStringLiteral("缺少“%1”").arg(name);
        return std::nullopt;
    }
    if (entry->size > quint64(SheetLimits::MaxFileBytes)) {
        *detail = QStringLiteral("“%1”的长度无效").arg(name);
        return std::nullopt;
    }
    QByteArray out;
    if (entry->size < m_miniCutoff) {
        // The limit is the number of 64-byte pieces in the mini stream: 1024 bytes allow a chain
        // of 16.
        const auto ids = chain(m_miniFat, entry->start, m_miniStream.size() / MiniSectorSize);
        if (!ids) {
            *detail = QStringLiteral("“%1”的小流链无效").arg(name);
            return std::nullopt;
        }
        for (quint32 id : *ids) {
            const qint64 at = qint64(id) * MiniSectorSize;
            // The limit above bounds the length of the chain, not its ids, and the mini table can
            // have more entries than the mini stream has pieces.
            if (at + MiniSectorSize > m_miniStream.size()) {
                *detail = QStringLiteral("“%1”的小流链无效").arg(name);
                return std::nullopt;
            }
            out.append(m_miniStream.constData() + at, MiniSectorSize);
        }
    } else if (!readChain(entry->start, &out)) {
        *detail = QStringLiteral("“%1”的扇区链无效").arg(name);
        return std::nullopt;
    }
    if (quint64(out.size()) < entry->size) {
        *detail = QStringLiteral("“%1”不完整").arg(name);
        return std::nullopt;
    }
    // Chains hold whole sectors: a 100-byte stream in the mini stream comes back as 128 bytes and
    // loses the last 28 here.
    out.truncate(qsizetype(entry->size));
    return out;
}
