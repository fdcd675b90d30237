// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/SheetForm.h"

#include "core/base/Format.h"
#include "core/sheets/CellText.h"

// Names the form fields of a cell and converts marks to text and typed text to marks; the page
// writes a mark with text(), and the posted field comes back through read().
QString SheetForm::typedField(qint64 student, qint64 subject)
{
    return QStringLiteral("m_%1_%2").arg(student).arg(subject);
}

QString SheetForm::seenField(qint64 student, qint64 subject)
{
    return QStringLiteral("o_%1_%2").arg(student).arg(subject);
}

QString SheetForm::choiceField(qint64 student, qint64 subject)
{
    return QStringLiteral("k_%1_%2").arg(student).arg(subject);
}

QString SheetForm::text(const MarkSheet::Mark& mark)
{
    if (mark.state)
        return MarkStateText(*mark.state);
    return mark.mark ? NumberText(*mark.mark) : QString();
}

SheetForm::Read SheetForm::read(const QString& typed, const MarkRange& range)
{
    // Tried first, since the words for absent and exempt are no numbers and would be refused
    // below.
    if (const auto state = MarkStateOfText(typed))
        return { true, *state, {} };
    const QString t = CellText::NormaliseNumberText(typed);
    // The default Read is ok with an empty mark, which deletes a stored one when saved.
    if (t.isEmpty())
        return {};
    if (t.size() > 20)
        return { false, std::nullopt, QStringLiteral("不是成绩") };
    const auto number = CellText::NumberFromText(t);
    if (!number)
        return { false, std::nullopt, QStringLiteral("“%1”不是成绩").arg(t) };
    if (!range.contains(*number))
        return { false, std::nullopt, range.describe() };
    return { true, *number, {} };
}
