// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkRange.h"
#include "core/marks/MarkSheet.h"

#include <QString>

// The cells of the teachers' mark sheet as the page's form carries them. Each cell is named
// after its student and subject keys (never its position, which a student added meanwhile
// would shift): the text typed, and the mark as the page showed it when it was read. The one
// place where a cell's text and its mark meet.
namespace SheetForm {

QString typedField(qint64 student, qint64 subject); // m_STUDENT_SUBJECT
QString seenField(qint64 student, qint64 subject); // o_STUDENT_SUBJECT
QString choiceField(qint64 student, qint64 subject); // k_…: mine / theirs after a conflict

// What a cell shows for a stored mark.
QString text(const MarkSheet::Mark& mark);

struct Read
{
    bool ok = true;
    MarkSheet::Mark mark;
    QString problem; // why not, for the cell
};
// What a typed text means, by the one range rule: a mark (full-width digits and blanks as the
// desktop sheet reads them), 缺考 or 免考 (MarkStateOfText), or nothing for an empty cell.
Read read(const QString& typed, const MarkRange& range);

} // namespace SheetForm
