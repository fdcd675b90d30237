// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/SvgChart.h"

#include "core/base/Format.h"
#include "web/Html.h"

#include <cmath>

namespace {

// Room on the left and below for the exams' names, slanted at 45° (a dozen characters each).
constexpr double kWidth = 520;
constexpr double kHeight = 380;
constexpr double kLeft = 140;
constexpr double kRight = 24;
constexpr double kTop = 40;
constexpr double kBottom = 140;

// One decimal and a point, whatever the locale: QString::number formats in the C locale, and a
// decimal comma would break the coordinate lists of the SVG.
QString num(double v)
{
    return QString::number(v, 'f', 1);
}

} // namespace

// Works in two passes: the first finds the range of values over all series, so that they share one
// scale, and the second writes the SVG as text. Captions, names and colours go through
// Html::escape before they enter the markup.
QString SvgChart::lineChart(const QString& caption, const QStringList& labels, const QList<Series>& series,
                            bool higherIsLower)
{
    double low = 0;
    double high = 0;
    // Until the first value is met, low and high hold no figure; without this flag their starting
    // 0 would stretch the scale.
    bool any = false;
    for (const Series& s : series) {
        for (const auto& v : s.values) {
            if (!v)
                continue;
            low = any ? std::min(low, *v) : *v;
            high = any ? std::max(high, *v) : *v;
            any = true;
        }
    }
    if (!any || labels.isEmpty())
        return QStringLiteral("<p class=\"notice\">%1：没有可以画出的成绩。</p>").arg(Html::escape(caption));
    // Some room above and below; whole steps for ranks.
    const double pad = std::max(1.0, (high - low) * 0.1);
    // Marks from 60 to 90 give a pad of 3 and a scale from 57 to 93. A single mark of 80 gives 79
    // to 81, because the pad is at least 1, so y() has a span to divide by. A rank scale stops at
    // 1, a mark scale at 0.
    low = higherIsLower ? std::max(1.0, std::floor(low - pad)) : std::max(0.0, std::floor(low - pad));
    high = std::ceil(high + pad);
    const double plotW = kWidth - kLeft - kRight;
    const double plotH = kHeight - kTop - kBottom;
    // The first and the last exam a little inside the axes, so that their values clear the scale.
    const double inset = 28;
    // The usable width is 356 - 56 = 300, so three exams stand at 168, 318 and 468. A single exam
    // goes to the middle, which also avoids dividing by labels.size() - 1 = 0.
    const auto x = [&](int i) {
        return kLeft + inset
            + (labels.size() == 1 ? (plotW - 2 * inset) / 2 : (plotW - 2 * inset) * i / (labels.size() - 1));
    };
    // SVG's y grows downwards: a mark's share is turned round so that the highest is at 40 and the
    // lowest at 240, while a rank's share is used as it is.
    const auto y = [&](double v) {
        const double share = (v - low) / (high - low);
        return higherIsLower ? kTop + plotH * share : kTop + plotH * (1 - share);
    };

    QString svg = QStringLiteral("<figure class=\"chart\"><svg viewBox=\"0 0 %1 %2\" role=\"img\" aria-label=\"%3\" "
                                 "xmlns=\"http://www.w3.org/2000/svg\" font-size=\"15\" font-family=\"sans-serif\">")
                      .arg(num(kWidth), num(kHeight), Html::escape(caption));
    // Axes and five lines of the scale.
    for (int k = 0; k <= 4; ++k) {
        // Ranks from 1 to 30 give steps of 1, 8.25, 15.5, 22.75 and 30, labelled 1, 8, 16, 23 and
        // 30; each line is drawn at its rounded value, so it agrees with its label.
        const double step = low + (high - low) * k / 4;
        // A rank is a whole number.
        const double v = higherIsLower ? std::round(step) : step;
        svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#dddddd\"/>"
                              "<text x=\"%4\" y=\"%5\" text-anchor=\"end\" fill=\"#555555\">%6</text>")
                   .arg(num(kLeft), num(y(v)), num(kWidth - kRight), num(kLeft - 6), num(y(v) + 4),
                        Html::escape(NumberText(std::round(v * 10) / 10)));
    }
    for (int i = 0; i < labels.size(); ++i) {
        // The text ends at the point it is turned around, so a name runs up to its exam from the
        // lower left.
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\" transform=\"rotate(-45 %1 %2)\" "
                              "fill=\"#333333\">%3</text>")
                   .arg(num(x(i)), num(kHeight - kBottom + 16), Html::escape(labels[i]));
    }
    // The lines, then the legend along the top.
    for (int s = 0; s < series.size(); ++s) {
        const Series& line = series[s];
        QString points;
        QString dots;
        // A series shorter than the labels ends early. An exam without a value gets no dot, and
        // the line joins its neighbours directly.
        for (int i = 0; i < labels.size() && i < line.values.size(); ++i) {
            if (!line.values[i])
                continue;
            const double v = *line.values[i];
            points += num(x(i)) + u',' + num(y(v)) + u' ';
            dots += QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3.5\" fill=\"%3\"/>"
                                   "<text x=\"%1\" y=\"%4\" text-anchor=\"middle\" fill=\"%3\">%5</text>")
                        .arg(num(x(i)), num(y(v)), Html::escape(line.colour), num(y(v) - 8),
                             Html::escape(NumberText(std::round(v * 100) / 100)));
        }
        // SVG paints in document order, so the dots and values come after the line to lie on top
        // of it.
        svg += QStringLiteral("<polyline points=\"%1\" fill=\"none\" stroke=\"%2\" stroke-width=\"2\"/>%3")
                   .arg(points.trimmed(), Html::escape(line.colour), dots);
        svg += QStringLiteral("<rect x=\"%1\" y=\"10\" width=\"12\" height=\"12\" fill=\"%2\"/>"
                              "<text x=\"%3\" y=\"20\" fill=\"#333333\">%4</text>")
                   .arg(num(kLeft + s * 130), Html::escape(line.colour), num(kLeft + s * 130 + 16),
                        Html::escape(line.name));
    }
    svg += QStringLiteral("</svg><figcaption>%1</figcaption></figure>").arg(Html::escape(caption));
    return svg;
}
