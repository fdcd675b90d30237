// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/CellValues.h"

#include "core/sheets/CellText.h"

#include <QRegularExpression>

namespace Import {

namespace {

// Texts that mean no mark: nothing recorded, and no message either.
bool meansNoMark(const QString& text)
{
    // The list is compared with the whole text, so "-5" does not match here and goes on to the
    // later readings in MarkOf.
    static const QStringList words { QStringLiteral("未考"), QStringLiteral("—"),  QStringLiteral("——"),
                                     QStringLiteral("-"),    QStringLiteral("--"), QStringLiteral("–"),
                                     QStringLiteral("/"),    QStringLiteral("／") };
    return words.contains(text);
}

} // namespace

// Only the two ends are trimmed; blanks inside the text stay. "  ab " gives begin 2 and end 4, so
// mid(2, 2) returns "ab".
QString TextOf(const SheetCell& cell)
{
    // A formula without its result shows nothing known: it is no text to store.
    if (cell.kind == SheetCell::Kind::Uncomputed)
        return {};
    const QString& t = cell.text;
    qsizetype begin = 0;
    qsizetype end = t.size();
    while (begin < end && CellText::IsBlank(t[begin]))
        ++begin;
    // The bound on begin matters for a text of blanks alone: begin has already reached the end,
    // this loop does not run, and the result is empty.
    while (end > begin && CellText::IsBlank(t[end - 1]))
        --end;
    return t.mid(begin, end - begin);
}

QString NumberTextOf(const SheetCell& cell)
{
    if (cell.kind == SheetCell::Kind::Uncomputed)
        return {};
    return CellText::NormaliseNumberText(cell.text);
}

MarkValue MarkOf(const SheetCell& cell)
{
    MarkValue m;
    // The text is taken before the switch, so a None or Bad result still carries what the cell
    // showed for a message or preview.
    m.text = TextOf(cell);
    switch (cell.kind) {
    case SheetCell::Kind::Empty:
        return m;
    case SheetCell::Kind::Number:
        m.kind = MarkValue::Kind::Number;
        m.value = cell.number;
        return m;
    case SheetCell::Kind::Uncomputed:
        m.kind = MarkValue::Kind::Uncomputed;
        return m;
    case SheetCell::Kind::Text: {
        const QString t = CellText::NormaliseNumberText(cell.text);
        // The kind stays None here, but m.text keeps the dash or word.
        if (t.isEmpty() || meansNoMark(t))
            return m;
        if (const std::optional<MarkState> state = MarkStateOfText(t)) {
            m.kind = MarkValue::Kind::State;
            m.state = *state;
            return m;
        }
        if (const std::optional<double> v = CellText::NumberFromText(t)) {
            m.kind = MarkValue::Kind::Number;
            m.value = *v;
            return m;
        }
        // A text that is no dash, state or number leaves the switch and ends as Bad, like the
        // kinds under default.
        break;
    }
    default:
        break;
    }
    m.kind = MarkValue::Kind::Bad;
    return m;
}

std::optional<QDate> DateOf(const SheetCell& cell)
{
    if (cell.kind == SheetCell::Kind::Date || cell.kind == SheetCell::Kind::DateTime)
        return cell.date();
    const QString t = CellText::NormaliseNumberText(cell.text);
    // Callers must tell two empty answers apart: nullopt means a blank cell, while an invalid
    // QDate means the cell holds something that is no date.
    if (t.isEmpty())
        return std::nullopt;
    // Each separator is matched by itself, so "2012-5/3" also passes. A time after the date is
    // accepted and dropped: "2012/5/3 08:30" gives 3 May 2012.
    static const QRegularExpression separated(QStringLiteral(
        "^(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?(\\s+\\d{1,2}:\\d{2}(:\\d{2})?)?$"));
    static const QRegularExpression compact(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return QDate();
    // The patterns check only the digits. A month or day out of range, as in 20121340, makes QDate
    // invalid, the same answer as for a text that matches neither pattern.
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace Import
