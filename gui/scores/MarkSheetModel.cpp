// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkSheetModel.h"

#include "core/base/Format.h"
#include "core/marks/MarkEntry.h"
#include "core/sheets/CellText.h"

#include <QBrush>
#include <QColor>

namespace {

// Subject s stands in column s + 2. With three subjects the columns are 0 and 1 fixed, 2 to 4
// subjects, 5 the total and 6 the missing count, seven in all. MarkSheetModel::columnOfSubject in
// the header adds the same 2 as a literal, so both must change together.
constexpr int kFixedColumns = 2; // 学号, 名字
constexpr int kSumColumns = 2; // 总分, 未录入

const QColor kRefusedColour(255, 205, 205);
const QColor kChangedColour(255, 247, 200);

} // namespace

MarkSheetModel::MarkSheetModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// Changes and refused texts are keyed by row and subject position, which mean nothing in another
// sheet, so both are dropped inside the reset. A null sheet leaves the model with no rows or
// columns.
void MarkSheetModel::setSheet(const MarkSheet* sheet)
{
    beginResetModel();
    m_sheet = sheet;
    m_edits.clear();
    m_invalid.clear();
    endResetModel();
    emit changed();
}

int MarkSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_sheet ? 0 : int(m_sheet->students().size());
}

int MarkSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_sheet ? 0 : kFixedColumns + int(m_sheet->subjects().size()) + kSumColumns;
}

int MarkSheetModel::subjectOfColumn(int column) const
{
    const int subject = column - kFixedColumns;
    return m_sheet && subject >= 0 && subject < m_sheet->subjects().size() ? subject : -1;
}

// A state goes before a number, so a mark with a state shows the state's text.
QString MarkSheetModel::MarkText(const MarkSheet::Mark& mark)
{
    if (mark.state)
        return MarkStateText(*mark.state);
    return mark.mark ? NumberText(*mark.mark) : QString();
}

// The mark as it would be after a save: the user's change if there is one, otherwise what was
// read. The lookup asks whether an entry exists, not whether it holds a mark, because an empty
// mark is a change too: it deletes. Needs a sheet to be set.
MarkSheet::Mark MarkSheetModel::current(const MarkSheet::Cell& cell) const
{
    const auto edit = m_edits.constFind(cell);
    return edit != m_edits.cend() ? *edit : m_sheet->loaded(cell);
}

QVariant MarkSheetModel::data(const QModelIndex& index, int role) const
{
    if (!m_sheet || !index.isValid())
        return {};
    const MarkSheet::Student& student = m_sheet->students()[index.row()];
    const int subject = subjectOfColumn(index.column());
    if (subject >= 0) {
        const MarkSheet::Cell cell { index.row(), subject };
        // A refused text hides whatever mark lies beneath it, and its colour wins over that of a
        // changed cell.
        const auto invalid = m_invalid.constFind(cell);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return invalid != m_invalid.cend() ? invalid->text : MarkText(current(cell));
        case Qt::BackgroundRole:
            if (invalid != m_invalid.cend())
                return QBrush(kRefusedColour);
            if (m_edits.contains(cell))
                return QBrush(kChangedColour);
            return {};
        case Qt::ToolTipRole:
            return invalid != m_invalid.cend() ? invalid->why : QVariant();
        case Qt::TextAlignmentRole:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() >= kFixedColumns)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return student.number;
    if (index.column() == 1)
        return student.name;
    // The sums are worked out on each call from the marks as they stand, unsaved changes included.
    // A refused cell counts as an empty mark, since its text has no value.
    double total = 0;
    int missing = 0;
    int marks = 0;
    for (int s = 0; s < m_sheet->subjects().size(); ++s) {
        const MarkSheet::Cell cell { index.row(), s };
        const MarkSheet::Mark mark = m_invalid.contains(cell) ? MarkSheet::Mark() : current(cell);
        total += mark.mark.value_or(0);
        missing += mark.empty() ? 1 : 0;
        marks += mark.mark ? 1 : 0;
    }
    // Without a single number the total is blank, not 0: a row holding only 缺考 shows nothing,
    // while 80.5, 缺考 and a blank show 80.5.
    if (index.column() == kFixedColumns + m_sheet->subjects().size())
        return marks == 0 ? QString() : NumberText(total);
    return missing;
}

QVariant MarkSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_sheet)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == 0)
        return QStringLiteral("学号");
    if (section == 1)
        return QStringLiteral("姓名");
    if (const int subject = subjectOfColumn(section); subject >= 0)
        return m_sheet->subjects()[subject].name;
    return section == kFixedColumns + m_sheet->subjects().size() ? QStringLiteral("总分") : QStringLiteral("未录入");
}

Qt::ItemFlags MarkSheetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (subjectOfColumn(index.column()) >= 0)
        f |= Qt::ItemIsEditable;
    return f;
}

// Sorts the text into a state, nothing or a number, and records it as a change or a refusal. It
// raises no signals, so that paste can call it for many cells; callers follow it with rowChanged
// and changed.
QString MarkSheetModel::put(const MarkSheet::Cell& cell, const QString& typed)
{
    const QString text = CellText::NormaliseNumberText(typed);
    MarkSheet::Mark mark;
    if (const std::optional<MarkState> state = MarkStateOfText(text)) {
        mark = MarkSheet::Mark::of(*state);
    } else if (!text.isEmpty()) {
        // The column of a Cell is the subject's position, not the model column, so it indexes
        // subjects() directly.
        const MarkSheet::Subject& subject = m_sheet->subjects()[cell.column];
        const std::optional<double> value = MarkEntry::ParseMark(text);
        QString why;
        if (!value)
            why = QStringLiteral("“%1”不是成绩（缺考、免考也可以填）。").arg(typed.trimmed());
        else if (!subject.range.contains(*value))
            why = QStringLiteral("%1 %2 超出了范围：%3。").arg(subject.name, text, subject.range.describe());
        if (!why.isEmpty()) {
            // The text is kept as typed, not as normalised, so the user sees their own input to
            // mend.
            m_invalid.insert(cell, { typed, why });
            return why;
        }
        mark = MarkSheet::Mark::of(*value);
    }
    m_invalid.remove(cell);
    // A mark equal to the one read is no change. If 85 was read, typing 90 records a change and
    // typing 85 again removes it, so the save has nothing to write for that cell.
    if (mark == m_sheet->loaded(cell))
        m_edits.remove(cell);
    else
        m_edits.insert(cell, mark);
    return {};
}

// Returns true for a refused text as well, because the cell did take it and now shows it in red.
// The refusal is reported through the signal, after the row and the change have been announced.
bool MarkSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int subject = subjectOfColumn(index.column());
    if (!m_sheet || role != Qt::EditRole || subject < 0)
        return false;
    const QString why = put({ index.row(), subject }, value.toString());
    rowChanged(index.row());
    emit changed();
    if (!why.isEmpty())
        emit refused(
            index,
            QStringLiteral("第 %1 行（%2）：%3").arg(index.row() + 1).arg(m_sheet->students()[index.row()].name, why));
    return true;
}

int MarkSheetModel::paste(const QModelIndex& topLeft, const QList<QStringList>& block)
{
    if (!m_sheet || !topLeft.isValid())
        return 0;
    int refusedCount = 0;
    // Stops at the last row of the sheet. A block pasted with its left edge on column 1 has its
    // first cell skipped, and the second goes to subject 0.
    for (int r = 0; r < block.size() && topLeft.row() + r < rowCount(); ++r) {
        for (int c = 0; c < block[r].size(); ++c) {
            const int subject = subjectOfColumn(topLeft.column() + c);
            if (subject < 0)
                continue;
            refusedCount += put({ topLeft.row() + r, subject }, block[r][c]).isEmpty() ? 0 : 1;
        }
        rowChanged(topLeft.row() + r);
    }
    // Raised once for the whole block. Single refusals are not signalled here; the caller gets
    // their number instead.
    emit changed();
    return refusedCount;
}

// Walks the cells row by row and left to right, as the hash of refused cells has no order of its
// own.
QModelIndex MarkSheetModel::firstInvalid() const
{
    for (int r = 0; r < rowCount(); ++r) {
        for (int s = 0; m_sheet && s < m_sheet->subjects().size(); ++s) {
            if (m_invalid.contains({ r, s }))
                return index(r, columnOfSubject(s));
        }
    }
    return {};
}

// With the changes gone, current() falls back to what the sheet holds, so the sheet must already
// contain the written marks when this is called. The rows are noted before the clear, since they
// are known only from the keys; a row with several changes is announced several times, which does
// no harm.
void MarkSheetModel::saved()
{
    QList<int> rows;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        rows << it.key().row;
    m_edits.clear();
    for (int r : std::as_const(rows))
        rowChanged(r);
    emit changed();
}

// Once both entries are gone the cell shows what the sheet holds as read, so the stored mark must
// be in the sheet before this call.
void MarkSheetModel::takeStored(const MarkSheet::Cell& cell)
{
    m_edits.remove(cell);
    m_invalid.remove(cell);
    rowChanged(cell.row);
    emit changed();
}

void MarkSheetModel::markInvalid(const MarkSheet::Cell& cell, const QString& why)
{
    // The text is taken while the change is still recorded. Removing the change first would show
    // the mark as read instead of the one refused.
    m_invalid.insert(cell, { MarkText(current(cell)), why });
    m_edits.remove(cell);
    rowChanged(cell.row);
    emit changed();
}

// Announces the whole row, not just one cell, because the total and the missing count at its end
// depend on every subject in it.
void MarkSheetModel::rowChanged(int row)
{
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}
