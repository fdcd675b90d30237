/*
 * Converts positions and sizes given in twips to pixels, to place controls and to fit a list or
 * grid to its window.
 */
#include "gui/masterdata/Placement.h"

#include "gui/controls/Twips.h"

#include <QLabel>

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->move(TwipsToPixelsX(left, widget), TwipsToPixelsY(top, widget));
    // One negative value is enough to keep the present size, so the defaults only move the widget.
    if (width >= 0 && height >= 0)
        widget->resize(TwipsToPixelsX(width, widget), TwipsToPixelsY(height, widget));
}

QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    PlaceTwips(label, left, top);
    label->adjustSize();
    return label;
}

void FitBelowToolbar(QWidget* target, const QWidget* window, const QWidget* toolbar, int left)
{
    const int top = toolbar->y() + toolbar->height();
    if (top >= 0)
        target->move(TwipsToPixelsX(left, window), top);
    const int w = window->width() - TwipsToPixelsX(500, window);
    if (w > 0)
        target->resize(w, target->height());
    // With a window 5355 twips high and the toolbar at 120, this gives 5355 - 120 - 1000 = 4235
    // twips.
    const int h = window->height() - toolbar->y() - TwipsToPixelsY(1000, window);
    if (h > 0)
        target->resize(target->width(), h);
}
