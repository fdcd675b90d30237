// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

// Lists to choose a name from (a grade, a class, an exam, a user…): not editable, as wide as
// their names. A list may start with an entry that chooses none (`none`, e.g. "（全部）").
QComboBox* NameChoice(const QString& objectName, QWidget* parent);
// The entries again, keeping the one chosen when it is still there (otherwise the first).
void SetNameChoices(QComboBox* box, const QStringList& names, const QString& none = {});
// The name chosen; empty when the entry that chooses none is chosen (or nothing is).
QString ChosenName(const QComboBox* box);
