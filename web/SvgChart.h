// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A line chart drawn by the server as SVG inside the page (no script, no style sheet of its own:
// presentation attributes only, which the content security policy allows): the exams along the
// bottom, a line per series with a dot and its value at each exam.
namespace SvgChart {

struct Series
{
    QString name;
    QList<std::optional<double>> values; // one per label; nothing where the series has none
    QString colour; // #rrggbb
};

// `higherIsLower`: a rank, whose 1 is drawn at the top.
QString lineChart(const QString& caption, const QStringList& labels, const QList<Series>& series,
                  bool higherIsLower = false);

} // namespace SvgChart
