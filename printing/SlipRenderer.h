// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ScoreSlips.h"

#include <QString>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// Paints score slips onto pages: several slips to a page, one below the other, with dashed cut
// lines between them. Each slip shows the exam, the student's name, 学号 and class, a table of
// every subject's mark and the total, and below it the ranks in class and grade with the places
// moved since the earlier exam, or a row of 等级 and how they are given; with 失分题, below them
// the questions the student lost marks on, as far as the slip has room.
class SlipRenderer
{
public:
    static constexpr int DefaultPerPage = 5;
    static constexpr int MinPerPage = 1;
    static constexpr int MaxPerPage = 6;

    explicit SlipRenderer(const Reports::ScoreSlips& slips, int perPage = DefaultPerPage);

    int pageCount() const;
    // Onto a device (a PDF writer, a printer) whose page is already set up; A4 portrait is what
    // the slips are laid out for. Returns false when the device cannot be painted on.
    bool paint(QPagedPaintDevice& device) const;
    // A new PDF file; returns an empty text, or what went wrong.
    QString writePdf(const QString& path) const;

    // How 等级 are given, as the slips say it.
    static QString LevelsLegend(const Reports::LevelShares& shares);

private:
    void paintSlip(QPainter& p, const QRectF& area, const Reports::ScoreSlip& slip, double mm) const;
    static QString rankLine(const QString& label, const QString& rank, const QString& change);

    const Reports::ScoreSlips& m_slips;
    int m_perPage;
};
