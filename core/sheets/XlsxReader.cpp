// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/XlsxReader.h"

#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"
#include "core/sheets/XlsxSheetBuilder.h"
#include "core/sheets/XlsxXml.h"
#include "core/sheets/ZipArchive.h"

#include <QHash>
#include <QXmlStreamReader>

namespace {

using XlsxXml::attribute;
using XlsxXml::isTrue;
using XlsxXml::parsePart;

// The "r:id" of an element: an attribute "id" in the relationships namespace, whichever
// prefix and namespace version the file uses.
QString relationshipId(const QXmlStreamReader& xml)
{
    // Needs resolved namespaces, parsePart()'s default: with them off the namespace URI is empty
    // and no id would be found. An unprefixed attribute belongs to no namespace, so a plain "id"
    // is passed over.
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value().toString();
    }
    return {};
}

// The folder of a part, "xl/" for "xl/workbook.xml".
QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // A part at the package's root has no slash and gets an empty folder, so its targets resolve
    // from the root.
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship's target as a part name: relative to the folder of the part it belongs to,
// or from the package's root when it starts with "/".
QString resolveTarget(const QString& folder, const QString& target)
{
    const QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList parts;
    // "xl/worksheets/" with "../styles.xml" gives the segments xl, worksheets, ".." and
    // styles.xml, which end as "xl/styles.xml". A ".." with nothing left to remove is dropped, so
    // a target cannot climb above the root.
    for (const QString& segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (segment != QLatin1String("."))
            parts << segment;
    }
    return parts.join(QLatin1Char('/'));
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relationshipsOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    // Without a slash the position is -1, so left(0) is empty and mid(0) is the whole name:
    // "workbook.xml" gives "_rels/workbook.xml.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

struct Relationship
{
    QString type; // the last segment of the type, "worksheet", "sharedStrings" …
    QString target; // a part name
};

// Fills `out` by relationship Id; a repeated Id keeps the last one read. `part` is the .rels part
// itself, and callers check that it exists before they call.
bool readRelationships(PartSource& parts, const QString& part, const QString& file, QHash<QString, Relationship>* out,
                       QString* error)
{
    // Targets are relative to the folder of the source part, the parent of "_rels/".
    QString sourceFolder = folderOf(part);
    // "xl/_rels/workbook.xml.rels" lies in "xl/_rels/", and taking off the six characters of
    // "_rels/" leaves "xl/". For "_rels/.rels" nothing is left, which stands for the root.
    if (sourceFolder.endsWith(QLatin1String("_rels/")))
        sourceFolder.chop(6);
    return parsePart(
        parts, part, file,
        [&](const QXmlStreamReader& xml) {
            // An external target is no part of the package. A missing TargetMode reads as an empty
            // string and so counts as internal.
            if (xml.isStartElement() && xml.name() == u"Relationship"
                && attribute(xml, QLatin1String("TargetMode")).compare(u"External", Qt::CaseInsensitive) != 0) {
                const QString type = attribute(xml, QLatin1String("Type"));
                // Keeping the last segment alone lets one comparison serve whichever namespace
                // version the type is written in. A type without a slash is kept whole.
                out->insert(attribute(xml, QLatin1String("Id")),
                            Relationship { type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                                           resolveTarget(sourceFolder, attribute(xml, QLatin1String("Target"))) });
            }
            return true;
        },
        error);
}

} // namespace

std::unique_ptr<XlsxReader> XlsxReader::open(QByteArray bytes, const QString& file, QString* error)
{
    std::unique_ptr<ZipArchive> zip = ZipArchive::open(std::move(bytes), file, error);
    if (!zip)
        return nullptr;
    return open(std::move(zip), file, error);
}

// Takes over the parts and keeps them for the reader's life, since readAt() unpacks worksheets
// from them later. `error` must not be null: it is cleared here, and a failed load() drops the
// half-filled reader.
std::unique_ptr<XlsxReader> XlsxReader::open(std::unique_ptr<PartSource> parts, const QString& file, QString* error)
{
    std::unique_ptr<XlsxReader> reader(new XlsxReader);
    reader->m_parts = std::move(parts);
    reader->m_file = file;
    error->clear();
    if (!reader->load(error))
        return nullptr;
    return reader;
}

// Settles everything that the cells depend on: the workbook part, its relationships, the sheet
// list with the date system, then styles and strings. Worksheets are not parsed here but in
// readAt().
bool XlsxReader::load(QString* error)
{
    PartSource& parts = *m_parts;
    QString workbook = QStringLiteral("xl/workbook.xml");
    if (parts.contains(QStringLiteral("_rels/.rels"))) {
        QHash<QString, Relationship> root;
        if (!readRelationships(parts, QStringLiteral("_rels/.rels"), m_file, &root, error))
            return false;
        for (const Relationship& r : std::as_const(root)) {
            if (r.type == u"officeDocument")
                workbook = r.target;
        }
    }
    if (!parts.contains(workbook)) {
        if (parts.contains(QStringLiteral("xl/workbook.bin")))
            *error = SheetMessages::OtherFormat(m_file, QStringLiteral(" .xlsb 格式的工作簿"));
        else if (parts.contains(QStringLiteral("mimetype")) && parts.contains(QStringLiteral("content.xml")))
            *error = SheetMessages::OtherFormat(m_file, QStringLiteral(" OpenDocument 格式的文件"));
        else
            *error = SheetMessages::NotASpreadsheet(m_file);
        return false;
    }

    QHash<QString, Relationship> rels;
    const QString relsPart = relationshipsOf(workbook);
    // A workbook without a relationships part is accepted: `rels` stays empty, and the
    // conventional part names are used further down.
    if (parts.contains(relsPart) && !readRelationships(parts, relsPart, m_file, &rels, error))
        return false;

    bool isWorkbook = false;
    bool first = true;
    int sheetNumber = 0;
    const bool parsed = parsePart(
        parts, workbook, m_file,
        [&](const QXmlStreamReader& xml) {
            if (!xml.isStartElement())
                return true;
            // The first start element is the root. Anything but <workbook> stops the parse before
            // a sheet is listed from some other kind of XML.
            if (first) {
                first = false;
                isWorkbook = xml.name() == u"workbook";
                if (!isWorkbook) {
                    *error = SheetMessages::NotASpreadsheet(m_file);
                    return false;
                }
            }
            if (xml.name() == u"workbookPr") {
                m_date1904 = isTrue(xml.attributes().value(QLatin1String("date1904")));
            } else if (xml.name() == u"sheet") {
                // Counts every <sheet> in workbook order, because the fallback name is built from
                // it: the third one is looked for in "xl/worksheets/sheet3.xml".
                ++sheetNumber;
                const QString id = relationshipId(xml);
                QString part;
                if (rels.isEmpty())
                    part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber);
                else if (rels.value(id).type == u"worksheet")
                    part = rels.value(id).target;
                // An id that `rels` does not hold gives an empty type and ends here too. The
                // return comes before both lists below are touched, so they stay in step.
                if (part.isEmpty())
                    return true; // a chart sheet, a dialog sheet: no cells to read
                const QString state = attribute(xml, QLatin1String("state"));
                // readAt() looks sheets up in m_sheets by index, so an entry here and its
                // addSheet() call have to be made together and in the same order.
                m_sheets << SheetEntry { attribute(xml, QLatin1String("name")), part };
                addSheet(m_sheets.last().name, state == u"hidden" || state == u"veryHidden");
                if (m_sheets.size() > 4096) {
                    *error = SheetMessages::TooLarge(m_file, QStringLiteral("工作表太多"));
                    return false;
                }
            }
            return true;
        },
        error);
    if (!parsed)
        return false;
    if (m_sheets.isEmpty()) {
        *error = SheetMessages::NoSheets(m_file);
        return false;
    }

    QString styles;
    QString strings;
    for (const Relationship& r : std::as_const(rels)) {
        if (r.type == u"styles")
            styles = r.target;
        else if (r.type == u"sharedStrings")
            strings = r.target;
    }
    // Conventional names are used only when there are no relationships at all; otherwise the
    // relationships alone decide.
    if (rels.isEmpty()) {
        styles = QStringLiteral("xl/styles.xml");
        strings = QStringLiteral("xl/sharedStrings.xml");
    }
    // Styles and shared strings are optional. Without styles m_styles stays empty, and the sheet
    // builder then gives numbers a default NumberFormat.
    if (parts.contains(styles) && !loadStyles(styles, error))
        return false;
    if (parts.contains(strings) && !loadStrings(strings, error))
        return false;
    return true;
}

// Builds m_styles so that its index is the "s" attribute of a cell. Format ids are only collected
// during the parse and resolved after it, so the order of <numFmts> and <cellXfs> does not matter.
bool XlsxReader::loadStyles(const QString& part, QString* error)
{
    QHash<int, NumberFormat> custom;
    QList<int> formatIds;
    bool inFormats = false;
    bool inCellXfs = false;
    const bool parsed = parsePart(
        *m_parts, part, m_file,
        [&](const QXmlStreamReader& xml) {
            const QStringView name = xml.name();
            if (xml.isStartElement()) {
                if (name == u"numFmts")
                    inFormats = true;
                else if (name == u"cellXfs")
                    inCellXfs = true;
                else if (inFormats && name == u"numFmt")
                    custom.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                  NumberFormat::fromCode(xml.attributes().value(QLatin1String("formatCode"))));
                else if (inCellXfs && name == u"xf") {
                    // Only <xf> elements inside <cellXfs> count. The format also has <xf> under
                    // <cellStyleXfs>, and taking those in would shift the indexes that cells refer
                    // to.
                    formatIds << xml.attributes().value(QLatin1String("numFmtId")).toInt();
                    if (formatIds.size() > 65536) {
                        *error = SheetMessages::TooLarge(m_file, QStringLiteral("单元格格式太多"));
                        return false;
                    }
                }
            } else if (xml.isEndElement()) {
                if (name == u"numFmts")
                    inFormats = false;
                else if (name == u"cellXfs")
                    inCellXfs = false;
            }
            return true;
        },
        error);
    if (!parsed)
        return false;
    m_styles.reserve(formatIds.size());
    // A format code from the file wins over the built-in one with the same id. If the third <xf>
    // has the id 164, m_styles[2] becomes the custom format 164.
    for (int id : std::as_const(formatIds))
        m_styles << custom.value(id, NumberFormat::builtin(id));
    return true;
}

bool XlsxReader::loadStrings(const QString& part, QString* error)
{
    XlsxRichText item;
    bool inItem = false;
    return parsePart(
        *m_parts, part, m_file,
        [&](const QXmlStreamReader& xml) {
            if (xml.isStartElement() && xml.name() == u"si") {
                inItem = true;
                item.clear();
            } else if (xml.isEndElement() && xml.name() == u"si") {
                inItem = false;
                // Checked before the append, so the list never grows past MaxCells.
                if (m_strings.size() >= SheetLimits::MaxCells) {
                    *error = SheetMessages::TooLarge(m_file, QStringLiteral("文字太多"));
                    return false;
                }
                // An <si> without text is appended as well: cells refer to strings by position,
                // and leaving one out would shift those after it.
                m_strings << item.text();
            } else if (inItem) {
                item.take(xml);
            }
            return true;
        },
        error);
}

// Parses the worksheet part anew on each call. `index` is not checked here and must lie within
// m_sheets. On failure the result carries the error and an untouched sheet.
SheetReader::Result XlsxReader::readAt(int index)
{
    Result result;
    const SheetEntry& entry = m_sheets[index];
    // The builder keeps references to these members and to entry.part, and writes its messages
    // straight into result.error.
    XlsxSheetBuilder builder(m_styles, m_strings, m_date1904, m_file, entry.part, &result.error);
    if (!parsePart(
            *m_parts, entry.part, m_file, [&](const QXmlStreamReader& xml) { return builder.onToken(xml); },
            &result.error, XlsxXml::Namespaces::Ignored))
        return result;
    result.sheet = std::move(builder.sheet);
    // The name comes from the workbook part and is set after the move, which replaces the whole
    // sheet.
    result.sheet.name = entry.name;
    result.sheet.trim();
    return result;
}
