// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/NameListService.h"

#include <QString>

class QLabel;
class QWidget;
class LookupCombo;

// The small controls every score window makes the same way, named for tests and screenshots.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);
// A look-up combo of the names of `list`, at least `widthTwips` wide.
LookupCombo* MakeLookupCombo(const QString& name, NameListService::List list, int widthTwips, QWidget* parent);
// Why a subject's mark of a student who has marks per question is not typed: "数学有小题成绩…".
QString ByQuestionsText(const QString& subject);
