#include "gui/controls/Twips.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kTwipsPerInch = 1440.0;

double dpiX(const QWidget* widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen* s = QGuiApplication::primaryScreen();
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
