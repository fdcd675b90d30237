// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"

#include <QList>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

// Paints report tables onto pages, one after another: each with its title, a heading row that
// repeats on every page the table continues on, and its rows; a page number at the foot of
// every page. A table wider than the page is set in a smaller font.
class TableRenderer
{
public:
    explicit TableRenderer(QList<Reports::ReportTable> tables);

    // Paints above the tables on the first page, within `page`; returns the height it took.
    using Header = std::function<double(QPainter& painter, const QRectF& page)>;

    // Onto a device whose page is set up; returns false when the device cannot be painted on.
    bool paint(QPagedPaintDevice& device, const Header& header = {}) const;
    // A new PDF file on A4 landscape; returns an empty text, or what went wrong.
    QString writePdf(const QString& path) const;

private:
    QList<Reports::ReportTable> m_tables;
};
