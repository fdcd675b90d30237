#pragma once

#include <QString>

class QLabel;
class QWidget;

// Places a control of a window designed in twips: its top-left corner, and its size when
// both width and height are given.
void PlaceTwips(QWidget* widget, int left, int top, int width = -1, int height = -1);
// A plain label sized to its text, with its top-left corner at (left, top) twips.
QLabel* PlaceLabel(QWidget* parent, const QString& text, int left, int top);
// The resize rule of the record windows for the list or grid below their toolbar: its top at
// the toolbar's bottom, its width the window's less 500 twips, its height the window's less
// the toolbar's top and 1000 twips; its left edge stays at `left` twips. A rule that would
// give a negative size is skipped and the previous value stays.
void FitBelowToolbar(QWidget* target, const QWidget* window, const QWidget* toolbar, int left);
