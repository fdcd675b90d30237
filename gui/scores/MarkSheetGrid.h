// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

// The grid of the class mark sheet, kept as a spreadsheet is: typing starts a cell, Enter goes
// down, Tab goes right, the arrows move; Ctrl+V pastes a block copied from a spreadsheet
// (pasteRequested), Delete empties the selected cells.
class MarkSheetGrid : public QTableView
{
    Q_OBJECT
public:
    explicit MarkSheetGrid(QWidget* parent = nullptr);

    // Ends the typing in a cell, as leaving it would: the text is checked and kept.
    void finishEditing();

    // The text a spreadsheet puts on the clipboard for a block: rows by line, cells by tab.
    static QList<QStringList> ParseBlock(const QString& text);

signals:
    void pasteRequested(const QModelIndex& topLeft, const QList<QStringList>& block);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveDown();
};
