// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/import/PaperDialog.h"

#include "core/base/Format.h"
#include "core/papers/AnswerKey.h"
#include "core/sheets/CellText.h"
#include "gui/controls/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shows a paper's questions as a grid, one row each, and turns the edited grid back into a paper
// when OK is pressed. The constructor fills the rows from the given paper; accept() reads them by
// the same row index, so row r must stay question r. Edits go to a working copy that replaces
// m_paper only once everything has passed, so a cancelled or refused dialog still holds the paper
// it was given. The enum values are column indexes and must keep the order of the header labels.
enum Column { Number, Full, Kind, Key, Point };

} // namespace

PaperDialog::PaperDialog(const Papers::Paper& paper, QWidget* parent)
    : QDialog(parent)
    , m_paper(paper)
{
    setObjectName(QStringLiteral("dlgPaper"));
    setWindowTitle(QStringLiteral("试卷：每道题的满分和题型"));
    auto* layout = new QVBoxLayout(this);
    auto* hint = new QLabel(
        QStringLiteral("请为每道题填写满分和题型。客观题填上答案（如 B 或 ACD）后，表中的选项字母按答案评分："
                       "与答案相同得满分，多选题选对一部分且没有选错的得一半（向下取到 0.5 分）。"),
        this);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    m_table = new QTableWidget(int(paper.items.size()), 5, this);
    m_table->setObjectName(QStringLiteral("grdPaper"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("题号"), QStringLiteral("满分"), QStringLiteral("题型"),
                                         QStringLiteral("答案"), QStringLiteral("知识点") });
    m_table->verticalHeader()->hide();
    for (int r = 0; r < paper.items.size(); ++r) {
        const Papers::PaperItem& item = paper.items[r];
        auto* number = new QTableWidgetItem(item.number);
        // Read-only because accept() never reads this column back: the number always comes from
        // m_paper.
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        m_table->setItem(r, Number, number);
        // A full mark of 0 or less is shown as an empty cell, which accept() refuses until a
        // number is typed.
        m_table->setItem(r, Full, new QTableWidgetItem(item.full > 0 ? NumberText(item.full) : QString()));
        auto* kind = new QComboBox(m_table);
        kind->setObjectName(QStringLiteral("cboKind%1").arg(r + 1));
        kind->addItems(
            { Papers::KindText(Papers::ItemKind::Subjective), Papers::KindText(Papers::ItemKind::Objective) });
        // Index 0 is subjective and 1 objective, the order of the items just added; accept() maps
        // the index back the same way.
        kind->setCurrentIndex(item.objective() ? 1 : 0);
        m_table->setCellWidget(r, Kind, kind);
        m_table->setItem(r, Key, new QTableWidgetItem(item.key));
        m_table->setItem(r, Point, new QTableWidgetItem(item.point));
    }
    m_table->horizontalHeader()->setSectionResizeMode(Point, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PaperDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PaperDialog::reject);
    layout->addWidget(buttons);
    resize(560, 520);
}

// Stops at the first problem, says it, and returns without calling QDialog::accept(), which keeps
// the dialog open with all that was typed.
void PaperDialog::accept()
{
    Papers::Paper paper = m_paper;
    for (int r = 0; r < paper.items.size(); ++r) {
        Papers::PaperItem& item = paper.items[r];
        const auto text = [&](int column) {
            const QTableWidgetItem* cell = m_table->item(r, column);
            return cell ? cell->text().trimmed() : QString();
        };
        const std::optional<double> full = CellText::NumberFromText(CellText::NormaliseNumberText(text(Full)));
        // Text that is no number gives an empty optional; 0 and negatives fail the comparison, and
        // its negated form refuses NaN too.
        if (!full || !(*full > 0)) {
            ShowMessage(QStringLiteral("请填写第 %1 题（题号 %2）的满分：大于 0 的数。").arg(r + 1).arg(item.number),
                        MessageStyle::Information);
            m_table->setCurrentCell(r, Full);
            return;
        }
        item.full = *full;
        // Set before the answer is looked at, since the check below asks the item whether it is
        // objective.
        item.kind = qobject_cast<QComboBox*>(m_table->cellWidget(r, Kind))->currentIndex() == 1
            ? Papers::ItemKind::Objective
            : Papers::ItemKind::Subjective;
        // Starts from no answer, so that emptying the cell removes the one the paper came with.
        item.key.clear();
        if (!text(Key).isEmpty()) {
            const std::optional<QString> letters = AnswerKey::Letters(text(Key));
            // "B" on a subjective question is refused although it is valid letters; an empty cell
            // passes for either kind.
            if (!letters || !item.objective()) {
                ShowMessage(QStringLiteral("第 %1 题（题号 %2）的答案“%3”：%4")
                                .arg(r + 1)
                                .arg(item.number, text(Key),
                                     item.objective() ? QStringLiteral("应是选项的字母，如 B 或 ACD。")
                                                      : QStringLiteral("主观题没有答案，请清空或改为客观题。")),
                            MessageStyle::Information);
                m_table->setCurrentCell(r, Key);
                return;
            }
            item.key = *letters;
        }
        item.point = text(Point);
    }
    // Checks of the paper as a whole come last, when every row has been copied into it.
    if (const QString problem = paper.problem(); !problem.isEmpty()) {
        ShowMessage(problem, MessageStyle::Information);
        return;
    }
    m_paper = paper;
    QDialog::accept();
}
