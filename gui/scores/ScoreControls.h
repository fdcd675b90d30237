#pragma once

#include <QString>

class QLabel;
class QWidget;
class LookupCombo;

// The small controls every score window makes the same way, named for tests and screenshots.
QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent);
// A look-up combo over `source`, at least `widthTwips` wide.
LookupCombo* MakeLookupCombo(const QString& name, const QString& source, int widthTwips, QWidget* parent);
