#include "gui/controls/ClassCombos.h"

#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/StudentSearch.h"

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

void FillClassComboWithAll(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
    combo->addItem(AllClassesText());
    combo->setCurrentIndex(0);
    combo->setEditText(AllClassesText());
    combo->addItems(NameLists::names(CurrentDb(), NameLists::List::Class));
}
