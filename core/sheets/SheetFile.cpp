// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/SheetFile.h"

#include "core/sheets/CompoundFile.h"
#include "core/sheets/CsvReader.h"
#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"
#include "core/sheets/XlsReader.h"
#include "core/sheets/XlsxReader.h"

#include <QFile>
#include <QFileInfo>

namespace SheetFile {

namespace {

// Loads a file into memory and picks its reader by the leading bytes. open checks the path and the
// size, reads the bytes and hands them to fromBytes, which openBytes calls directly. There the
// first test that matches decides, from signatures through markup to the file name's extension,
// which is why the extension matters only for contents that nothing else claimed. Each refusal
// returns an Opened with a message and no reader.
bool isZip(const QByteArray& bytes)
{
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06") || bytes.startsWith("PK\x07\x08");
}

// Formats that are surely no text of values.
bool isOtherBinary(const QByteArray& bytes)
{
    // Matched up to the terminating zero, so an entry cannot contain a zero byte. The last one is
    // split in two because a hex escape takes in every hex digit that follows, and the E of ELF is
    // one.
    static const char* const magics[] = { "%PDF",
                                          "\x89PNG",
                                          "\xFF\xD8\xFF",
                                          "GIF8",
                                          "Rar!",
                                          "7z\xBC\xAF",
                                          "\x1F\x8B",
                                          "\x7F"
                                          "ELF" };
    for (const char* m : magics) {
        if (bytes.startsWith(m))
            return true;
    }
    return false;
}

// Web pages and XML saved with a spreadsheet's extension: the first thing in them is a tag.
bool isMarkup(const QByteArray& bytes)
{
    // The first 1024 bytes are enough to find the first tag, and min keeps the view inside shorter
    // files.
    QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 1024));
    // A byte order mark is not white space, so trimmed() would leave it standing before the tag.
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.sliced(3);
    return head.trimmed().startsWith('<');
}

Opened fromBytes(QByteArray bytes, const QString& fileName)
{
    Opened o;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (bytes.isEmpty()) {
        o.error = SheetMessages::EmptyFile(fileName);
        return o;
    }
    if (isZip(bytes)) {
        o.format = Format::Xlsx;
        // bytes is moved from here, so this branch has to return without reaching the tests below.
        o.reader = XlsxReader::open(std::move(bytes), fileName, &o.error);
        return o;
    }
    if (CompoundFile::hasSignature(bytes)) {
        o.format = Format::Xls;
        o.reader = XlsReader::open(std::move(bytes), fileName, &o.error);
        return o;
    }
    if (isOtherBinary(bytes)) {
        o.error = SheetMessages::NotASpreadsheet(fileName);
        return o;
    }
    if (isMarkup(bytes)) {
        o.error = SheetMessages::OtherFormat(fileName, QStringLiteral("网页或 XML 格式的文件"));
        return o;
    }
    static const QStringList textSuffixes { QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt"),
                                            QStringLiteral("xls"), QString() };
    // Text named "marks.xlsx" is reported as a damaged workbook, since the name promised one;
    // other extensions are reported as no spreadsheet.
    if (!textSuffixes.contains(suffix)) {
        o.error = suffix == u"xlsx" ? SheetMessages::Damaged(fileName, QStringLiteral("不是 .xlsx 格式"))
                                    : SheetMessages::NotASpreadsheet(fileName);
        return o;
    }
    o.format = Format::Csv;
    o.reader = CsvReader::open(bytes, fileName, &o.error);
    return o;
}

} // namespace

Opened open(const QString& path)
{
    Opened o;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists()) {
        o.error = SheetMessages::CannotOpen(name, QStringLiteral("文件不存在。"));
        return o;
    }
    if (info.isDir()) {
        o.error = SheetMessages::CannotOpen(name, QStringLiteral("这是一个文件夹。"));
        return o;
    }
    // Refuses by the reported size before anything is read into memory.
    if (info.size() > SheetLimits::MaxFileBytes) {
        o.error = SheetMessages::TooLarge(
            name, QStringLiteral("文件超过 %1 MB").arg(SheetLimits::MaxFileBytes / (1024 * 1024)));
        return o;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        o.error = SheetMessages::CannotOpen(name, QStringLiteral("没有读取的权限，或文件正被其他程序占用。"));
        return o;
    }
    // Asks for one byte more than allowed: if the file has grown since its size was taken, the
    // extra byte shows it without reading the rest.
    QByteArray bytes = file.read(SheetLimits::MaxFileBytes + 1);
    if (bytes.size() > SheetLimits::MaxFileBytes) {
        o.error = SheetMessages::TooLarge(
            name, QStringLiteral("文件超过 %1 MB").arg(SheetLimits::MaxFileBytes / (1024 * 1024)));
        return o;
    }
    // Must come before fromBytes, which would otherwise take a failed read with no bytes for an
    // empty file.
    if (file.error() != QFileDevice::NoError) {
        o.error = SheetMessages::CannotOpen(name, QStringLiteral("读取时出错。"));
        return o;
    }
    return fromBytes(std::move(bytes), name);
}

// Goes straight to the choice of reader; the checks on existence, access and MaxFileBytes belong
// to open.
Opened openBytes(QByteArray bytes, const QString& fileName)
{
    return fromBytes(std::move(bytes), fileName);
}

} // namespace SheetFile
