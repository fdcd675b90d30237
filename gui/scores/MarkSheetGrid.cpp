// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkSheetGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

MarkSheetGrid::MarkSheetGrid(QWidget* parent)
    : QTableView(parent)
{
    // Typing, a double click or the edit key opens a cell; merely moving onto one does not, so the
    // arrows can cross the grid without starting an edit.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setTabKeyNavigation(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
}

// The open editor is found through the keyboard focus, so nothing happens when the focus is
// outside this grid. The text is committed before the editor is closed, because closing alone
// would drop it.
void MarkSheetGrid::finishEditing()
{
    if (state() != EditingState)
        return;
    if (QWidget* editor = QApplication::focusWidget(); editor && isAncestorOf(editor)) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

QList<QStringList> MarkSheetGrid::ParseBlock(const QString& text)
{
    QString t = text;
    // The pairs are replaced first; otherwise each "\r\n" would become two line breaks and add an
    // empty row.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    // One closing line break ends the last row and does not start another. "80\t90\r\n75\t\r\n"
    // gives two rows, {80, 90} and {75, empty}. Left in, it would give a further row with one
    // empty text, which MarkSheetModel::paste takes as emptying a cell.
    if (t.endsWith(u'\n'))
        t.chop(1);
    QList<QStringList> rows;
    if (t.isEmpty())
        return rows;
    for (const QString& line : t.split(u'\n'))
        rows << line.split(u'\t');
    return rows;
}

void MarkSheetGrid::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        emit pasteRequested(currentIndex(), ParseBlock(QApplication::clipboard()->text()));
        return;
    }
    // While a cell is being edited, Enter and Delete belong to the editor, so these branches
    // require that none is open.
    if (state() != EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        moveDown();
        return;
    }
    if (state() != EditingState && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        for (const QModelIndex& i : selectedIndexes()) {
            // A selection may include columns that cannot be edited, such as the names; those are
            // passed over.
            if (model()->flags(i) & Qt::ItemIsEditable)
                model()->setData(i, QString());
        }
        return;
    }
    QTableView::keyPressEvent(event);
}

void MarkSheetGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter in a cell (which the delegate hands over as SubmitModelCache) goes to the cell below.
    QTableView::closeEditor(editor,
                            hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        moveDown();
}

// Stays put on the last row, and does nothing when there is no current cell.
void MarkSheetGrid::moveDown()
{
    const QModelIndex at = currentIndex();
    if (at.isValid() && at.row() + 1 < model()->rowCount())
        setCurrentIndex(model()->index(at.row() + 1, at.column()));
}
