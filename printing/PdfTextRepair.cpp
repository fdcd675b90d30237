// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PdfTextRepair.h"

#include <QFile>
#include <QHash>
#include <QRawFont>
#include <QRegularExpression>

namespace {

constexpr char32_t kRadicalsFirst = 0x2E80; // CJK Radicals Supplement, then Kangxi Radicals
constexpr char32_t kRadicalsLast = 0x2FDF;

QString range(char32_t first, char32_t last)
{
    QString s;
    for (char32_t c = first; c <= last; ++c)
        s += QChar(char16_t(c));
    return s;
}

// Radical → the ideograph the font draws with the same glyph.
QHash<ushort, ushort> ideographsOfRadicals(const QList<QFont>& fonts)
{
    QHash<ushort, ushort> map;
    const QString radicals = range(kRadicalsFirst, kRadicalsLast);
    // Extension A, then the unified ideographs: the first found is the common one.
    const QString ideographs = range(0x3400, 0x4DBF) + range(0x4E00, 0x9FFF);
    for (const QFont& font : fonts) {
        const QRawFont raw = QRawFont::fromFont(font);
        if (!raw.isValid())
            continue;
        QHash<quint32, ushort> byGlyph;
        const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i) {
            if (radicalGlyphs[i] != 0)
                byGlyph.insert(radicalGlyphs[i], ushort(kRadicalsFirst + i));
        }
        const QList<quint32> ideographGlyphs = raw.glyphIndexesForString(ideographs);
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i) {
            const auto radical = byGlyph.constFind(ideographGlyphs[i]);
            if (radical != byGlyph.cend() && !map.contains(*radical))
                map.insert(*radical, ideographs[i].unicode());
        }
    }
    return map;
}

// Rewrites the targets of one "beginbfrange … endbfrange" or "beginbfchar … endbfchar" block;
// `sources` is how many leading codes of a line are glyph codes, not characters.
int repairBlock(QByteArray& pdf, qsizetype from, qsizetype to, int sources, const QHash<ushort, ushort>& map)
{
    static const QRegularExpression code(QStringLiteral("<([0-9A-Fa-f]{4})>"));
    int changed = 0;
    qsizetype lineStart = from;
    while (lineStart < to) {
        qsizetype lineEnd = pdf.indexOf('\n', lineStart);
        if (lineEnd < 0 || lineEnd > to)
            lineEnd = to;
        const QString line = QString::fromLatin1(pdf.mid(lineStart, lineEnd - lineStart));
        QList<QRegularExpressionMatch> codes;
        for (auto it = code.globalMatch(line); it.hasNext();)
            codes << it.next();
        // "<a> <b> <c>" maps a run of glyphs to a run of characters from c on; a run that starts
        // at a radical cannot be rewritten in place.
        const bool run = sources == 2 && codes.size() == 3 && codes[0].captured(1) != codes[1].captured(1);
        for (qsizetype index = sources; !run && index < codes.size(); ++index) {
            const QRegularExpressionMatch& m = codes[index];
            const auto target = map.constFind(ushort(m.captured(1).toUInt(nullptr, 16)));
            if (target == map.cend())
                continue;
            const QByteArray hex = QByteArray::number(*target, 16).toUpper().rightJustified(4, '0');
            pdf.replace(lineStart + m.capturedStart(1), 4, hex);
            ++changed;
        }
        lineStart = lineEnd + 1;
    }
    return changed;
}

int repairBlocks(QByteArray& pdf, const QByteArray& begin, const QByteArray& end, int sources,
                 const QHash<ushort, ushort>& map)
{
    int changed = 0;
    for (qsizetype at = pdf.indexOf(begin); at >= 0; at = pdf.indexOf(begin, at + 1)) {
        const qsizetype stop = pdf.indexOf(end, at);
        if (stop < 0)
            break;
        changed += repairBlock(pdf, at + begin.size(), stop, sources, map);
    }
    return changed;
}

} // namespace

bool RepairPdfBytes(QByteArray& pdf, const QList<QFont>& fonts)
{
    const QHash<ushort, ushort> map = ideographsOfRadicals(fonts);
    return repairBlocks(pdf, "beginbfrange", "endbfrange", 2, map)
        + repairBlocks(pdf, "beginbfchar", "endbfchar", 1, map)
        > 0;
}

bool RepairPdfText(const QString& path, const QList<QFont>& fonts)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    if (!RepairPdfBytes(pdf, fonts))
        return true;
    // The same length: the file is rewritten where it lies, so that whoever holds it open (a
    // temporary that takes its name later) keeps the very file.
    return file.seek(0) && file.write(pdf) == pdf.size() && file.flush();
}
