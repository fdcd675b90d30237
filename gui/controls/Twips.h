// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QString>

class QLabel;
class QRect;
class QSize;
class QWidget;

// The windows' original design gives places and sizes in twips, 1440 to the logical inch. This
// is the one place that turns them into pixels and the one that reckons in twips at all: a
// window passes the design's numbers as they are, and whatever it works out from them it works
// out in pixels.

int TwipsToPixelsX(int twips, const QWidget* widget = nullptr);
int TwipsToPixelsY(int twips, const QWidget* widget = nullptr);
int PixelsToTwipsX(int pixels, const QWidget* widget = nullptr);
int PixelsToTwipsY(int pixels, const QWidget* widget = nullptr);

// Gives a window its designed size.
void ResizeTwips(QWidget* window, int width, int height);
// Places a control: its top-left corner, and its size when both width and height are given.
void PlaceTwips(QWidget* widget, int left, int top, int width = -1, int height = -1);
// A plain label sized to its text, with its top-left corner at (left, top).
QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top);
// A plain label on the line of an input whose top is at `inputTop`: the design sets the label's
// text 45 twips lower, level with the input's.
QLabel* PlaceLabelBeside(QWidget* parent, const QString& text, int left, int inputTop);

// The resize rule of the record windows for the list or grid below their toolbar: its top at
// the toolbar's bottom, its width the window's less 500 twips, its height the window's less
// the toolbar's top and 1000 twips; its left edge stays at `left` twips. A rule that would
// give a negative size is skipped and the previous value stays.
void FitBelowToolbar(QWidget* target, const QWidget* window, const QWidget* toolbar, int left);

// Where the design puts a small dialog of frame size `frame` on the screen area `area`: centred
// across, and a quarter of the free height from the top, both worked out in whole twips.
QPoint DesignedScreenPlace(const QRect& area, const QSize& frame, const QWidget* widget);
