// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/scores/ScoreControls.h"

#include "gui/controls/LookupCombo.h"
#include "gui/controls/Twips.h"

#include <QLabel>

// Creates labels and look-up combos with their object names set, and words the refusal for marks
// summed from questions.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

LookupCombo* MakeLookupCombo(const QString& name, NameListService::List list, int widthTwips, QWidget* parent)
{
    auto* c = new LookupCombo(parent);
    c->setObjectName(name);
    c->setList(list);
    // 1500 twips make 100 pixels at 96 dpi.
    c->setMinimumWidth(TwipsToPixelsX(widthTwips, parent));
    return c;
}

QString ByQuestionsText(const QString& subject)
{
    // One arg() call fills both places marked %1.
    return QStringLiteral("这名学生的%1有小题成绩，%1成绩是各小题成绩之和，不能直接录入或删除。"
                          "要改，请改小题成绩后重新导入（导入成绩，选“小题成绩”）。")
        .arg(subject);
}
