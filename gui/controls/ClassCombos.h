// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QComboBox;

// The entry of the search window's class combo that stands for every class.
QString AllClassesChoice();

// Class combos: text emptied, list cleared, every class name added (the search window's
// version first adds "全部班级" and shows it).
void FillClassCombo(QComboBox* combo);
void FillClassComboWithAll(QComboBox* combo);
