// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFont>
#include <QList>
#include <QString>

// Qt's PDF writer tells readers which character each glyph stands for by the lowest code
// point that the font maps to that glyph. CJK fonts map the Kangxi radicals to the glyphs of
// the ideographs they look like, so copied or searched text reads "⼀班 语⽂" instead of
// "一班 语文". This rewrites those entries of the files' ToUnicode maps to the ideographs, in
// place and at the same length, so nothing else in the file moves.
//
// Returns false when the file could not be read or written; a file without such entries is
// left as it is.
bool RepairPdfText(const QString& path, const QList<QFont>& fonts);
// The same on a PDF in memory; whether anything changed.
bool RepairPdfBytes(QByteArray& pdf, const QList<QFont>& fonts);
