// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/MarkConflictDialog.h"

#include "gui/scores/MarkSheetModel.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The tick column follows the text columns 0 to 5, so the table has 6 + 1 = 7 columns. The list of
// cell texts must stay at six entries: a seventh would land in column 6 and be replaced by the
// tick.
constexpr int kChoiceColumn = 6;

// An empty mark gets a text of its own, so a cell without a mark does not look like one that
// failed to fill.
QString shown(const MarkSheet::Mark& mark)
{
    return mark.empty() ? QStringLiteral("（无）") : MarkSheetModel::MarkText(mark);
}

} // namespace

// Row i of the table is conflict i, and keepsMine() relies on that order, so the rows must not be
// sorted or filtered. The texts are copied into the items; neither the sheet nor the list is kept
// after construction.
MarkConflictDialog::MarkConflictDialog(const MarkSheet& sheet, const QList<MarkSheet::Conflict>& conflicts,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgMarkConflicts"));
    setWindowTitle(QStringLiteral("成绩已被其他电脑修改"));
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("您读取这些成绩之后，其他电脑修改了它们。请逐项选择：勾选“保留您输入的”，"
                                           "保存时用您输入的成绩替换库中现在的成绩；不勾选，则采用库中现在的成绩。"
                                           "选好之前，什么都没有保存。"),
                            this);
    text->setObjectName(QStringLiteral("lblConflicts"));
    text->setWordWrap(true);
    layout->addWidget(text);

    m_table = new QTableWidget(int(conflicts.size()), kChoiceColumn + 1, this);
    m_table->setObjectName(QStringLiteral("grdConflicts"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("科目"),
                                         QStringLiteral("读取时"), QStringLiteral("库中现在"),
                                         QStringLiteral("您输入的"), QStringLiteral("保留您输入的") });
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int i = 0; i < conflicts.size(); ++i) {
        const MarkSheet::Conflict& c = conflicts[i];
        // The conflict's cell holds positions in this sheet's students and subjects, used here
        // without a range check: the conflicts must come from the same sheet.
        const MarkSheet::Student& student = sheet.students()[c.cell.row];
        const QStringList cells { student.number,  student.name,    sheet.subjects()[c.cell.column].name,
                                  shown(c.loaded), shown(c.stored), shown(c.mine) };
        for (int col = 0; col < cells.size(); ++col)
            m_table->setItem(i, col, new QTableWidgetItem(cells[col]));
        auto* choice = new QTableWidgetItem(QStringLiteral("保留"));
        // These flags replace the defaults, leaving out editing and selection; the box can still
        // be ticked although the table has no edit triggers.
        choice->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        choice->setCheckState(Qt::Checked);
        m_table->setItem(i, kChoiceColumn, choice);
    }
    // Done after the rows are filled, since the widths are taken from the contents.
    m_table->resizeColumnsToContents();
    layout->addWidget(m_table, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(QStringLiteral("按所选保存"), QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("cmdSaveChosen"));
    // A button with ActionRole emits neither accepted nor rejected, so the dialog stays open and
    // single rows can still be changed afterwards.
    QPushButton* mine = buttons->addButton(QStringLiteral("全部保留我的"), QDialogButtonBox::ActionRole);
    mine->setObjectName(QStringLiteral("cmdAllMine"));
    QPushButton* theirs = buttons->addButton(QStringLiteral("全部采用库中的"), QDialogButtonBox::ActionRole);
    theirs->setObjectName(QStringLiteral("cmdAllStored"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消保存"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mine, &QPushButton::clicked, this, [this] { keepAll(true); });
    connect(theirs, &QPushButton::clicked, this, [this] { keepAll(false); });
    layout->addWidget(buttons);
    resize(640, 320);
}

// A row outside the table has no item and gives false, the same answer as an unticked row. The
// ticks survive a cancel too, so the result of exec() has to be looked at first.
bool MarkConflictDialog::keepsMine(int i) const
{
    const QTableWidgetItem* item = m_table->item(i, kChoiceColumn);
    return item && item->checkState() == Qt::Checked;
}

// Relies on the constructor having put a tick item in every row; with no conflicts the loop does
// nothing.
void MarkConflictDialog::keepAll(bool mine)
{
    for (int i = 0; i < m_table->rowCount(); ++i)
        m_table->item(i, kChoiceColumn)->setCheckState(mine ? Qt::Checked : Qt::Unchecked);
}
