// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/XlsxSheetBuilder.h"

#include "core/sheets/SheetLimits.h"
#include "core/sheets/SheetMessages.h"
#include "core/sheets/XlsxXml.h"

#include <QDateTime>

#include <cmath>

namespace {

using Token = QXmlStreamReader::TokenType;
using XlsxXml::attribute;
using XlsxXml::is;
using XlsxXml::isTrue;
using XlsxXml::unescape;

// "AB12" as a 0-based row and column. False for anything else or a place outside a sheet.
bool parseReference(QStringView ref, int* row, int* column)
{
    qsizetype i = 0;
    qint64 c = 0;
    // Reads the letters as a base 26 number with A as 1: in "AB12", A gives 1 and B gives 1 * 26 +
    // 2 = 28, the 0-based column 27. The limit of four letters keeps the number small.
    while (i < ref.size() && i < 4) {
        const char16_t ch = QChar(ref[i]).toUpper().unicode();
        if (ch < u'A' || ch > u'Z')
            break;
        c = c * 26 + (ch - u'A' + 1);
        ++i;
    }
    // Refuses a reference without letters ("12") or without digits ("AB").
    if (i == 0 || i == ref.size() || c > SheetLimits::MaxColumns)
        return false;
    qint64 r = 0;
    const qsizetype digitsFrom = i;
    // At most eight digits are taken. A ninth leaves `i` short of the end, and the check below
    // refuses the reference.
    while (i < ref.size() && ref[i] >= u'0' && ref[i] <= u'9' && i - digitsFrom < 8)
        r = r * 10 + (ref[i++].unicode() - u'0');
    if (i != ref.size() || r < 1 || r > SheetLimits::MaxRows)
        return false;
    *row = int(r - 1);
    *column = int(c - 1);
    return true;
}

bool parseRange(QStringView ref, MergeRange* range)
{
    // A reference without a colon is no range, so a lone "A1" is refused. The corners may come in
    // either order: "C3:A1" gives rows 0 to 2 and columns 0 to 2.
    const qsizetype colon = ref.indexOf(u':');
    if (colon < 0)
        return false;
    int r1, c1, r2, c2;
    if (!parseReference(ref.left(colon), &r1, &c1) || !parseReference(ref.mid(colon + 1), &r2, &c2))
        return false;
    *range = MergeRange { std::min(r1, r2), std::min(c1, c2), std::max(r1, r2), std::max(c1, c2) };
    return true;
}

// A cell of the form t="d": an ISO 8601 date, date and time, or time.
SheetCell isoDateCell(const QString& text)
{
    // Day 0 of the serial day numbers. Counted from here, 1900-03-01 is day 61, as in the 1900
    // date system.
    static const QDate epoch(1899, 12, 30);
    const QString trimmed = text.trimmed();
    QDateTime dt = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    // What does not parse as a date and time is tried as a date, then as a time, where "06:00"
    // gives 21600000 / 86400000 = 0.25 days. Text that fits none of them is kept as text.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(trimmed, Qt::ISODate);
        if (d.isValid())
            return SheetCell::fromDays(double(epoch.daysTo(d)), SheetCell::Kind::Date);
        const QTime t = QTime::fromString(trimmed, Qt::ISODateWithMs);
        if (t.isValid())
            return SheetCell::fromDays(t.msecsSinceStartOfDay() / 86400000.0, SheetCell::Kind::Time);
        return SheetCell::fromText(text);
    }
    // Whole days plus the fraction of the day: "2024-01-01T12:00:00" gives 45292 + 0.5.
    const double days = double(epoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Midnight alone does not tell a date from a date and time, so a "T" in the text decides:
    // "2024-01-01T00:00:00" stays a date and time.
    const bool timeOfDay = dt.time().msecsSinceStartOfDay() != 0 || trimmed.contains(u'T');
    return SheetCell::fromDays(days, timeOfDay ? SheetCell::Kind::DateTime : SheetCell::Kind::Date);
}

} // namespace

// Only references and a pointer are kept, so the lists, both strings and the error string must
// outlive the builder; temporaries must not be passed.
XlsxSheetBuilder::XlsxSheetBuilder(const QList<NumberFormat>& styles, const QList<QString>& strings, bool date1904,
                                   const QString& file, const QString& part, QString* error)
    : m_styles(styles)
    , m_strings(strings)
    , m_date1904(date1904)
    , m_file(file)
    , m_part(part)
    , m_error(error)
{
}

bool XlsxSheetBuilder::onToken(const QXmlStreamReader& xml)
{
    switch (xml.tokenType()) {
    case Token::StartElement:
        return start(xml);
    // Text may arrive in several tokens, so it is appended. A formula stops growing once it holds
    // 256 characters, though the token that crosses the mark is added whole; it is used only for
    // cells without a saved value.
    case Token::Characters:
        if (m_inValue)
            m_text += xml.text();
        else if (m_inInline)
            m_inline.take(xml);
        else if (m_inFormula && m_formula.size() < 256)
            m_formula += xml.text();
        return true;
    case Token::EndElement:
        return end(xml);
    default:
        return true;
    }
}

bool XlsxSheetBuilder::start(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    // Inside a cell only its own children matter, and inside <is> all goes to the rich text, so a
    // <v> or <f> there does not change the cell's state.
    if (m_inCell) {
        if (m_inInline) {
            m_inline.take(xml);
        } else if (is(name, u"v")) {
            m_inValue = true;
        } else if (is(name, u"f")) {
            m_inFormula = m_hasFormula = true;
        } else if (is(name, u"is")) {
            m_inInline = true;
            m_inline.clear();
        }
        return true;
    }
    if (is(name, u"c") && m_inRow)
        return startCell(xml);
    // A row without a number follows the last one: after r="5" (m_row 4) the next gets m_row 5,
    // which is row 6.
    if (is(name, u"row") && m_inData) {
        m_inRow = true;
        const QString r = attribute(xml, QLatin1String("r"));
        if (r.isEmpty()) {
            ++m_row;
        } else {
            bool ok = false;
            const int n = r.toInt(&ok);
            if (!ok || n < 1 || n > SheetLimits::MaxRows)
                return fail(QStringLiteral("行号“%1”无效").arg(r.left(20)));
            m_row = n - 1;
        }
        // One before the first column, so that a first cell without a reference lands in column 0.
        m_column = -1;
        return true;
    }
    if (is(name, u"sheetData"))
        m_inData = true;
    else if (is(name, u"mergeCell"))
        return merge(xml);
    return true;
}

bool XlsxSheetBuilder::startCell(const QXmlStreamReader& xml)
{
    m_inCell = true;
    m_text.resize(0); // keeps its capacity for the next cell
    m_inline.clear();
    m_hasFormula = false;
    m_formula.clear();
    // The one place of every cell: its attributes are looked at once.
    QStringView ref;
    QStringView type;
    QStringView style;
    for (const QXmlStreamAttribute& a : xml.attributes()) {
        const QStringView name = a.name();
        if (is(name, u"r"))
            ref = a.value();
        else if (is(name, u"t"))
            type = a.value();
        else if (is(name, u"s"))
            style = a.value();
    }
    // A cell without a reference goes to the right of the last one: after "C5" it is D5. A given
    // reference moves m_row and m_column along, so later implied places continue from it.
    if (ref.isEmpty()) {
        if (m_row < 0 || ++m_column >= SheetLimits::MaxColumns)
            return fail(QStringLiteral("单元格位置无效"));
        m_cellRow = m_row;
    } else if (parseReference(ref, &m_cellRow, &m_column)) {
        m_row = m_cellRow;
    } else {
        return fail(QStringLiteral("单元格位置“%1”无效").arg(ref.left(20)));
    }
    // A missing type means a number, and so does an unknown one; makeCell() then keeps content
    // that is no number as text.
    m_type = type.isEmpty() || type == u"n" ? Type::Number
        : type == u"s"                      ? Type::Shared
        : type == u"inlineStr"              ? Type::Inline
        : type == u"str"                    ? Type::Formula
        : type == u"b"                      ? Type::Boolean
        : type == u"e"                      ? Type::Error
        : type == u"d"                      ? Type::Date
                                            : Type::Number;
    bool ok = false;
    // A missing or unreadable style becomes 0. A negative or too large one passes here and is
    // caught by the bounds check in makeCell().
    m_style = style.toInt(&ok);
    if (!ok)
        m_style = 0;
    return true;
}

bool XlsxSheetBuilder::end(const QXmlStreamReader& xml)
{
    const QStringView name = xml.name();
    if (m_inCell) {
        // Tested before m_inInline, so that the closing </is> ends the inline text instead of
        // being handed to it.
        if (is(name, u"is")) {
            m_inInline = false;
        } else if (m_inInline) {
            m_inline.take(xml);
        } else if (is(name, u"v")) {
            m_inValue = false;
        } else if (is(name, u"f")) {
            m_inFormula = false;
        } else if (is(name, u"c")) {
            m_inCell = m_inValue = m_inFormula = false;
            return place(makeCell());
        }
    } else if (is(name, u"row")) {
        m_inRow = false;
    } else if (is(name, u"sheetData")) {
        m_inData = false;
    }
    return true;
}

// Turns the collected type, value and style into a cell; called at </c>, when all of them are
// complete.
SheetCell XlsxSheetBuilder::makeCell()
{
    // A formula of a number (or of no declared type) with no value saved: a text formula's
    // empty value is its result, an empty text.
    if (m_hasFormula && m_text.isEmpty() && m_type != Type::Formula && m_type != Type::Inline && m_type != Type::Shared)
        return SheetCell::fromUncomputed(m_formula.trimmed());
    switch (m_type) {
    case Type::Shared: {
        bool ok = false;
        const qsizetype index = m_text.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= m_strings.size()) {
            // An empty cell is returned along with the flag, and place() turns the flag into an
            // error, as makeCell() itself cannot stop the parse.
            m_badString = true;
            return {};
        }
        // Shared strings were unescaped when they were loaded, and m_inline.text() unescapes too.
        // Only the text of a formula's result still needs it, below.
        return SheetCell::fromText(m_strings[index]);
    }
    case Type::Inline:
        return SheetCell::fromText(m_inline.text());
    case Type::Formula:
        return SheetCell::fromText(unescape(m_text));
    case Type::Boolean:
        return m_text.isEmpty() ? SheetCell() : SheetCell::fromBoolean(isTrue(m_text.trimmed()));
    case Type::Error:
        return m_text.isEmpty() ? SheetCell() : SheetCell::fromError(m_text);
    case Type::Date:
        return m_text.isEmpty() ? SheetCell() : isoDateCell(m_text);
    case Type::Number:
        break;
    }
    if (m_text.isEmpty())
        return {};
    bool ok = false;
    const double value = m_text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return SheetCell::fromText(m_text); // not a number, whatever the file says: keep what it holds
    const NumberFormat format = m_style >= 0 && m_style < m_styles.size() ? m_styles[m_style] : NumberFormat();
    return format.cell(value, m_date1904);
}

bool XlsxSheetBuilder::place(const SheetCell& cell)
{
    // Has to come before the test for an empty cell, which would otherwise skip the bad index
    // without a word.
    if (m_badString)
        return fail(QStringLiteral("%1的共享文字编号“%2”无效")
                        .arg(SheetMessages::Position(m_cellRow + 1, m_column + 1), m_text.left(20)));
    // Empty cells take no room. Rows and columns grow only as far as a cell with content needs.
    if (cell.isEmpty())
        return true;
    if (sheet.rows.size() <= m_cellRow)
        sheet.rows.resize(m_cellRow + 1);
    auto& row = sheet.rows[m_cellRow];
    if (row.size() <= m_column) {
        // Counts the padding too: a row of 3 cells that gets one at column index 9 grows by 7. The
        // limit is checked before the row is resized. A second cell at the same place replaces the
        // first and adds nothing.
        m_cells += m_column + 1 - row.size();
        if (m_cells > SheetLimits::MaxCells) {
            *m_error = SheetMessages::TooLarge(m_file, QStringLiteral("超过 %1 个单元格").arg(SheetLimits::MaxCells));
            return false;
        }
        row.resize(m_column + 1);
    }
    row[m_column] = cell;
    return true;
}

bool XlsxSheetBuilder::merge(const QXmlStreamReader& xml)
{
    MergeRange range;
    const QString ref = attribute(xml, QLatin1String("ref"));
    if (!parseRange(ref, &range))
        return fail(QStringLiteral("合并区域“%1”无效").arg(ref.left(40)));
    // A range of one cell merges nothing and is left out, so it does not count towards the limit
    // either.
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn)
        return true;
    if (sheet.merges.size() >= SheetLimits::MaxMergeRanges) {
        *m_error = SheetMessages::TooLarge(m_file, QStringLiteral("合并区域太多"));
        return false;
    }
    sheet.merges << range;
    return true;
}

// Returns false whatever the message, so that a caller can report and stop the parse in one
// statement.
bool XlsxSheetBuilder::fail(const QString& what)
{
    *m_error = SheetMessages::Damaged(m_file, QStringLiteral("“%1”：%2").arg(m_part, what));
    return false;
}
