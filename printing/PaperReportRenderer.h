// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/PaperAnalysis.h"
#include "core/reports/ReportTable.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

// The report of a class's paper for its teacher, on A4 upright: the class's figures against the
// grade's and the questions it lost most on against the grade, then its questions, knowledge
// points, the options chosen and the distribution of totals. Two pages for a paper of 25
// questions. Also for the whole grade.
class PaperReportRenderer
{
public:
    explicit PaperReportRenderer(const Papers::PaperAnalysis& analysis);

    QList<Reports::ReportTable> tables() const;
    // The lines above the tables.
    QStringList summary() const;
    // Onto a device whose page is set up; false when it cannot be painted on.
    bool paint(QPagedPaintDevice& device) const;
    // A new PDF file; an empty text, or what went wrong.
    QString writePdf(const QString& path) const;

private:
    const Papers::PaperAnalysis& m_analysis;
};
