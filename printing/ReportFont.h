// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The font of everything the reports print: a CJK font, so that PDF files carry the names as
// text (embedded, searchable), not as boxes. Without shaping: the CJK fonts swap digits for
// other glyphs in some contexts ("A 0%"), glyphs that Qt's PDF writer gives no character, so
// those digits would vanish from copied and searched text. Chinese and Latin need no shaping.
QFont ReportFont(double pointSize, bool bold = false);
