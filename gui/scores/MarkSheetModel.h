// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkSheet.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

// The class mark sheet as a grid: 学号, 名字, one column per subject, then each row's total and
// how many of its marks are missing. A subject cell takes a mark, 缺考 (also typed 缺 or 缺席) or
// 免考, or nothing; a text that is none of these in the subject's range is kept as typed and
// shown red, with the reason as its tooltip, until it is mended. What the user changed is kept apart from what was
// read, for the save.
class MarkSheetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit MarkSheetModel(QObject* parent = nullptr);

    // Shows `sheet` (which must outlive the model or the next setSheet) with no changes.
    void setSheet(const MarkSheet* sheet);
    const MarkSheet* sheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Checks the text as the cell is left; a refused text stays red and `refused` is raised.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The model column of a subject, and the subject of a model column (-1 for the others).
    static int columnOfSubject(int subject) { return subject + 2; }
    int subjectOfColumn(int column) const;

    // Puts a block of texts (rows of cells, as a spreadsheet copies them) at `topLeft`, going
    // right and down; what falls outside the subject columns or the rows is left out. Returns how
    // many texts were refused.
    int paste(const QModelIndex& topLeft, const QList<QStringList>& block);

    // The marks to save: every changed cell, with its new mark or state, or nothing (delete).
    QHash<MarkSheet::Cell, MarkSheet::Mark> edits() const { return m_edits; }
    int invalidCount() const { return int(m_invalid.size()); }
    // The first red cell, for the focus; invalid when there is none.
    QModelIndex firstInvalid() const;
    // After a save: the marks written count as read.
    void saved();
    // A conflict settled for the stored mark: the cell shows it, and the change is dropped.
    void takeStored(const MarkSheet::Cell& cell);
    // A mark refused at the save (the range changed meanwhile): red, with `why`.
    void markInvalid(const MarkSheet::Cell& cell, const QString& why);

    // The text a mark is shown as: "85.5", "缺考", nothing for no mark.
    static QString MarkText(const MarkSheet::Mark& mark);

signals:
    void refused(const QModelIndex& index, const QString& message);
    void changed(); // the changes to save are others now

private:
    struct Invalid
    {
        QString text;
        QString why;
    };
    MarkSheet::Mark current(const MarkSheet::Cell& cell) const;
    // The cell takes the text: empty when it did, otherwise why not.
    QString put(const MarkSheet::Cell& cell, const QString& text);
    void rowChanged(int row);

    const MarkSheet* m_sheet = nullptr;
    QHash<MarkSheet::Cell, MarkSheet::Mark> m_edits;
    QHash<MarkSheet::Cell, Invalid> m_invalid;
};
