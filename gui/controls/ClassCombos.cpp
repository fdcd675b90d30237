// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ClassCombos.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"

#include <QComboBox>

void FillClassCombo(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
    combo->addItems(NameLists::names(CurrentDb(), NameLists::List::Class));
    // Adding to an empty box would show its first entry; the box stays empty until chosen.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

QString AllClassesChoice()
{
    return QStringLiteral("全部班级");
}

void FillClassComboWithAll(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
    combo->addItem(AllClassesChoice());
    combo->setCurrentIndex(0);
    combo->setEditText(AllClassesChoice());
    combo->addItems(NameLists::names(CurrentDb(), NameLists::List::Class));
}
