#include "gui/scores/ScoreControls.h"

#include "gui/controls/LookupCombo.h"
#include "gui/controls/Twips.h"

#include <QLabel>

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
    c->setMinimumWidth(TwipsToPixelsX(widthTwips, parent));
    return c;
}
