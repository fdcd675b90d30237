// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QWidget>
#include <cmath>

namespace {

// Converts between twips and pixels by the logical resolution of a widget or, without one, of the
// primary screen, and places and sizes widgets with the results. Across and down are kept apart
// because the two resolutions can differ. Each conversion rounds to a whole number, so a value
// taken there and back may come out slightly changed.
constexpr double kTwipsPerInch = 1440.0;
constexpr int kLabelDrop = 45;
constexpr int kFitRightMargin = 500;
constexpr int kFitBottomMargin = 1000;

double dpiX(const QWidget* widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen* s = QGuiApplication::primaryScreen();
    // With no screen to ask, 96 dots per inch is assumed.
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY(const QWidget* widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

} // namespace

int TwipsToPixelsX(int twips, const QWidget* widget)
{
    // At 96 dots per inch 1500 twips give 1500 * 96 / 1440 = 100 pixels. Halves round away from
    // zero, so negative places mirror positive ones.
    return int(std::lround(twips * dpiX(widget) / kTwipsPerInch));
}

int TwipsToPixelsY(int twips, const QWidget* widget)
{
    return int(std::lround(twips * dpiY(widget) / kTwipsPerInch));
}

int PixelsToTwipsX(int pixels, const QWidget* widget)
{
    return int(std::lround(pixels * kTwipsPerInch / dpiX(widget)));
}

int PixelsToTwipsY(int pixels, const QWidget* widget)
{
    return int(std::lround(pixels * kTwipsPerInch / dpiY(widget)));
}

void ResizeTwips(QWidget* window, int width, int height)
{
    window->resize(TwipsToPixelsX(width, window), TwipsToPixelsY(height, window));
}

void PlaceTwips(QWidget* widget, int left, int top, int width, int height)
{
    widget->move(TwipsToPixelsX(left, widget), TwipsToPixelsY(top, widget));
    // One negative value is enough to leave the whole size alone, as PlaceLabel() relies on.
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

QLabel* PlaceLabelBeside(QWidget* parent, const QString& text, int left, int inputTop)
{
    return PlaceLabel(parent, text, left, inputTop + kLabelDrop);
}

void FitBelowToolbar(QWidget* target, const QWidget* window, const QWidget* toolbar, int left)
{
    const int top = toolbar->y() + toolbar->height();
    if (top >= 0)
        target->move(TwipsToPixelsX(left, window), top);
    // At 96 dots per inch, a window of 800 × 600 with a toolbar 40 high at y = 0 gives top 40,
    // width 800 - 33 = 767 and height 600 - 67 = 533.
    const int w = window->width() - TwipsToPixelsX(kFitRightMargin, window);
    if (w > 0)
        target->resize(w, target->height());
    const int h = window->height() - toolbar->y() - TwipsToPixelsY(kFitBottomMargin, window);
    if (h > 0)
        target->resize(target->width(), h);
}

QPoint DesignedScreenPlace(const QRect& area, const QSize& frame, const QWidget* widget)
{
    const int screenW = PixelsToTwipsX(area.width(), widget);
    const int screenH = PixelsToTwipsY(area.height(), widget);
    const int w = PixelsToTwipsX(frame.width(), widget);
    const int h = PixelsToTwipsY(frame.height(), widget);
    // For example 28800 twips of screen and 6000 of frame give left = 11400, which is 760 pixels
    // at 96 dots per inch.
    const int left = int(std::lround((screenW - w) / 2.0));
    const int top = int(std::lround((screenH - h) / 4.0));
    return { area.left() + TwipsToPixelsX(left, widget), area.top() + TwipsToPixelsY(top, widget) };
}
