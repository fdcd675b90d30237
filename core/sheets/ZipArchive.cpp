// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/ZipArchive.h"

#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"

#include <unzip.h>

#include <cstring>
#include <vector>

namespace {

// minizip reads the archive through these, from the bytes in memory.
using MemoryFile = ZipArchive::Memory;

// minizip hands each callback the opaque pointer from open(). Returning it as the stream gives the
// read, tell and seek callbacks the archive's own Memory, so they share one position.
voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int)
{
    return opaque;
}

// Copies no more than what lies between the position and the end, and a short count tells minizip
// the data ran out. With 100 bytes and the position at 90, a request for 20 copies 10, moves to
// 100 and returns 10.
uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* f = static_cast<MemoryFile*>(stream);
    const qint64 left = f->bytes.size() - f->pos;
    const qint64 n = std::min<qint64>(qint64(size), std::max<qint64>(left, 0));
    if (n > 0)
        std::memcpy(buf, f->bytes.constData() + f->pos, size_t(n));
    f->pos += n;
    return uLong(n);
}

// Reports zero bytes written, since the archive is only read.
uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream)
{
    return ZPOS64_T(static_cast<MemoryFile*>(stream)->pos);
}

// A refused seek returns -1 and leaves the position as it was.
long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* f = static_cast<MemoryFile*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = f->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = f->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET)
        return -1;
    // Tested while still unsigned: a huge offset would turn negative in qint64, and the sum below
    // could overflow.
    if (offset > ZPOS64_T(f->bytes.size()))
        return -1;
    const qint64 pos = base + qint64(offset);
    // The end itself is a valid position. With 100 bytes and the position at 90, moving 10 on
    // gives 100, and moving 20 on is refused.
    if (pos < 0 || pos > f->bytes.size())
        return -1;
    f->pos = pos;
    return 0;
}

// Nothing to release: the bytes belong to the ZipArchive and go with it.
int ZCALLBACK closeMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf)
{
    return 0;
}

// Names are stored and looked up through this same key, so "\XL\Workbook.xml" and
// "xl/workbook.xml" meet. Backslashes are turned first, so that a leading one is stripped too.
QString partKey(const QString& name)
{
    QString key = name.toLower();
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key;
}

} // namespace

// Runs before the members are destroyed, so minizip closes while m_memory still exists. m_zip is
// null when the archive could not be opened.
ZipArchive::~ZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

// Walks the zip directory once and notes where each member's entry lies; nothing is unpacked until
// read(). On success `error` is left untouched.
std::unique_ptr<ZipArchive> ZipArchive::open(QByteArray bytes, const QString& file, QString* error)
{
    std::unique_ptr<ZipArchive> a(new ZipArchive);
    a->m_file = file;
    a->m_memory.bytes = std::move(bytes);

    zlib_filefunc64_def io {};
    io.zopen64_file = openMemory;
    io.zread_file = readMemory;
    io.zwrite_file = writeMemory;
    io.ztell64_file = tellMemory;
    io.zseek64_file = seekMemory;
    io.zclose_file = closeMemory;
    io.zerror_file = errorMemory;
    // Points into the heap object, whose address stays the same when the unique_ptr is moved to
    // the caller.
    io.opaque = &a->m_memory;
    a->m_zip = unzOpen2_64("memory", &io);
    if (!a->m_zip) {
        *error = SheetMessages::Damaged(file, QStringLiteral("压缩包不完整或已损坏"));
        return nullptr;
    }

    unz_global_info64 global {};
    if (unzGetGlobalInfo64(a->m_zip, &global) != UNZ_OK) {
        *error = SheetMessages::Damaged(file, QStringLiteral("压缩包的目录已损坏"));
        return nullptr;
    }
    // The declared count can refuse an archive before any entry is visited.
    if (global.number_entry > ZPOS64_T(SheetLimits::MaxArchiveEntries)) {
        *error = SheetMessages::TooLarge(file, QStringLiteral("压缩包中有 %1 个部分").arg(global.number_entry));
        return nullptr;
    }
    int rc = unzGoToFirstFile(a->m_zip);
    int count = 0;
    while (rc == UNZ_OK) {
        // The declared count is only a number in the archive, so the walk keeps its own and stops
        // at the first entry over the limit.
        if (++count > SheetLimits::MaxArchiveEntries) {
            *error = SheetMessages::TooLarge(file, QStringLiteral("压缩包中的部分太多"));
            return nullptr;
        }
        unz_file_info64 info {};
        char name[1024];
        if (unzGetCurrentFileInfo64(a->m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        unz64_file_pos pos {};
        if (unzGetFilePos64(a->m_zip, &pos) != UNZ_OK)
            break;
        // minizip writes no terminating NUL when a name fills the buffer, so the length is bounded
        // by the buffer.
        const QString key = partKey(QString::fromUtf8(name, qsizetype(strnlen(name, sizeof name))));
        // Of several members with the same key the first one stays. Bit 0 of the zip flags marks
        // an encrypted member, which read() refuses.
        if (!a->m_entries.contains(key))
            a->m_entries.insert(key, Entry { pos.pos_in_zip_directory, pos.num_of_file, (info.flag & 1) != 0 });
        rc = unzGoToNextFile(a->m_zip);
    }
    // Both breaks above leave rc at UNZ_OK, so an entry that cannot be read ends here as damage
    // too.
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        *error = SheetMessages::Damaged(file, QStringLiteral("压缩包的目录已损坏"));
        return nullptr;
    }
    return a;
}

bool ZipArchive::contains(const QString& part) const
{
    return m_entries.contains(partKey(part));
}

// Jumps to the noted directory entry and passes the member to `sink` in pieces. m_zip has one
// current member, so the sink must not start another read() here. It may already have taken pieces
// when false is returned.
bool ZipArchive::read(const QString& part, const Sink& sink, QString* error)
{
    const auto it = m_entries.constFind(partKey(part));
    if (it == m_entries.constEnd()) {
        *error = SheetMessages::Damaged(m_file, QStringLiteral("缺少“%1”").arg(part));
        return false;
    }
    if (it->encrypted) {
        *error = SheetMessages::Encrypted();
        return false;
    }
    unz64_file_pos pos { it->directoryPos, it->fileNumber };
    if (unzGoToFilePos64(m_zip, &pos) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK) {
        *error = SheetMessages::Damaged(m_file, QStringLiteral("“%1”无法解开").arg(part));
        return false;
    }
    // The budget is for this one call, not for the archive as a whole.
    qint64 budget = SheetLimits::MaxUnpackedBytes;
    constexpr int Chunk = 256 * 1024;
    std::vector<char> buffer(Chunk);
    for (;;) {
        const int n = unzReadCurrentFile(m_zip, buffer.data(), Chunk);
        if (n < 0) {
            unzCloseCurrentFile(m_zip);
            *error = SheetMessages::Damaged(m_file, QStringLiteral("“%1”无法解开").arg(part));
            return false;
        }
        if (n == 0)
            break;
        budget -= n;
        // Exactly the maximum still passes; one byte more is refused before its piece reaches the
        // sink.
        if (budget < 0) {
            unzCloseCurrentFile(m_zip);
            *error = SheetMessages::TooLarge(
                m_file, QStringLiteral("解开后超过 %1 MB").arg(SheetLimits::MaxUnpackedBytes / (1024 * 1024)));
            return false;
        }
        // The view is valid only during the call, as the next piece overwrites the buffer.
        if (!sink(QByteArrayView(buffer.data(), n))) {
            unzCloseCurrentFile(m_zip);
            // False with an empty error means that the sink stopped the read, not that the archive
            // failed.
            error->clear();
            return false;
        }
    }
    // minizip compares the checksum on closing, once the whole member was read, so damage may show
    // only after the sink had everything.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK) {
        *error = SheetMessages::Damaged(m_file, QStringLiteral("“%1”的校验和不符").arg(part));
        return false;
    }
    return true;
}
