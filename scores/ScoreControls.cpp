/*
 * Builds labels and look-up combos that carry an object name and belong to the given parent; a
 * combo's minimum width comes in twips and is converted to pixels.
 */
#include "ScoreControls.h"

#include "Twips.h"
#include "usrCombo.h"

#include <QLabel>

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

usrCombo* LookupCombo(const QString& name, const QString& source, int widthTwips, QWidget* parent)
{
    auto* c = new usrCombo(parent);
    c->setObjectName(name);
    c->setDataSource(source);
    c->setProperty("Tag", QStringLiteral("1"));
    c->setMinimumWidth(TwipsToPixelsX(widthTwips, parent));
    return c;
}
