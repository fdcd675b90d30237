// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace Reports {

// Counts of marks in score bands of one width: a band is [from, from + width), and the band
// at the top also holds its upper end, so that the full mark counts in it. The bands reach
// from 0 to the full mark, or to the highest mark should one lie above it; highest band first.
struct ScoreBand
{
    double from = 0;
    double to = 0;
    bool includesTo = false; // the top band
    int count = 0;
};

// The widths a band may have, in the window and on the tool's command line alike.
constexpr double kNarrowestBand = 1;
constexpr double kWidestBand = 200;

// Nothing for a width outside kNarrowestBand…kWidestBand. The bands stop at HighestScore: a mark
// above it (in a file changed by hand) counts in the top band.
QList<ScoreBand> CountBands(const QList<double>& marks, double full, double width);
// "[80,90)", or "[90,100]" for the top band.
QString BandText(const ScoreBand& band);

} // namespace Reports
