// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/NameChoices.h"

#include <QComboBox>
#include <QStyle>

namespace {

// Marks the entry that chooses none, whatever its text.
constexpr int kNoneRole = Qt::UserRole + 1;

} // namespace

QComboBox* NameChoice(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(8);
    return box;
}

void SetNameChoices(QComboBox* box, const QStringList& names, const QString& none)
{
    const QString chosen = box->currentText();
    const QSignalBlocker quiet(box);
    box->clear();
    if (!none.isEmpty()) {
        box->addItem(none);
        box->setItemData(0, true, kNoneRole);
    }
    box->addItems(names);
    box->setCurrentIndex(qMax(0, box->findText(chosen)));
    // Wide enough for its widest entry: the style's own measure leaves full-width brackets out.
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    box->setMinimumWidth(widest + box->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24);
}

QString ChosenName(const QComboBox* box)
{
    if (box->currentIndex() < 0 || box->currentData(kNoneRole).toBool())
        return {};
    return box->currentText();
}
