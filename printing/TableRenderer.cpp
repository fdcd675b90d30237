// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/TableRenderer.h"

#include "printing/PdfFile.h"
#include "printing/ReportFont.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Font sizes that layoutOf tries from the first down to the second in steps of 0.5: 9, 8.5 and so
// on to 5, nine at most. Halves are exact in a double, so the loop does reach 5.
constexpr double kBaseSize = 9;
constexpr double kSmallestSize = 5;

// Keeps the vertical position on the current page and the page number. It never breaks a page by
// itself: the caller compares room() with what comes next, calls next() if needed, draws at y()
// and then calls advance() with the height used.
class Pages
{
public:
    // Lengths are in device units. m_mm is one millimetre, taken from the vertical resolution: 254
    // dots per inch give 10 units. The page size is read once here and serves for the pages that
    // follow too.
    Pages(QPainter& p, QPagedPaintDevice& device)
        : m_p(p)
        , m_device(device)
        , m_mm(device.logicalDpiY() / 25.4)
        , m_page(0, 0, device.width(), device.height())
    {
        m_y = m_page.top();
    }

    double mm() const { return m_mm; }
    double width() const { return m_page.width(); }
    double room() const { return bottom() - m_y; }
    double y() const { return m_y; }
    void advance(double h) { m_y += h; }

    // The footer has to come before newPage(), as the painter draws on the new page from then on,
    // and before the number goes up.
    void next()
    {
        footer();
        m_device.newPage();
        ++m_number;
        m_y = m_page.top();
    }
    // Leaves the painter with the footer's font, so whoever draws next sets a font of its own, as
    // paintRow does.
    void footer()
    {
        m_p.setFont(ReportFont(8));
        m_p.drawText(QRectF(m_page.left(), bottom(), m_page.width(), m_page.bottom() - bottom()), Qt::AlignCenter,
                     QStringLiteral("第 %1 页").arg(m_number));
    }

private:
    // The lowest 8 mm are kept for the page number; room() ends above them.
    double bottom() const { return m_page.bottom() - 8 * m_mm; }

    QPainter& m_p;
    QPagedPaintDevice& m_device;
    double m_mm;
    QRectF m_page;
    double m_y = 0;
    int m_number = 1;
};

// One table's measures, worked out once and used on every page it covers, so that repeated
// headings line up with the rows.
struct Layout
{
    double size = kBaseSize;
    QList<double> widths;
    double rowHeight = 0;
};

// Tries each size until the columns fit side by side. A column is as wide as its bold heading or
// its widest cell, whichever is more, measured for the device that will be painted on. A table
// without columns fits at once.
Layout layoutOf(const Reports::ReportTable& t, double pageWidth, double mm, QPaintDevice* device)
{
    Layout l;
    for (double size = kBaseSize; size >= kSmallestSize; size -= 0.5) {
        const QFontMetricsF fm(ReportFont(size), device);
        const QFontMetricsF bold(ReportFont(size, true), device);
        l.size = size;
        l.widths.clear();
        for (int c = 0; c < t.columns.size(); ++c) {
            double w = bold.horizontalAdvance(t.columns[c].heading);
            for (int r = 0; r < t.rows.size(); ++r)
                w = std::max(w, fm.horizontalAdvance(t.cellText(r, c)));
            // The 3 mm are the 1.5 mm that paintRow leaves free on either side of the text.
            l.widths << w + 3 * mm;
        }
        l.rowHeight = fm.height() + 2 * mm;
        double sum = 0;
        for (const double w : l.widths)
            sum += w;
        if (sum <= pageWidth)
            return l;
        // True only at size 5. Widths of 200 and 600 on a page of 400 are then halved to 100 and
        // 300, while the font stays at 5.
        if (size - 0.5 < kSmallestSize) {
            // Still too wide in the smallest font: every column gives up a share.
            for (double& w : l.widths)
                w *= pageWidth / sum;
        }
    }
    return l;
}

// Needs a column and a width for each text. `x` is a copy that moves right cell by cell; moving
// down is left to the caller.
void paintRow(QPainter& p, const Layout& l, double x, double y, const QStringList& texts,
              const QList<Reports::ReportColumn>& columns, bool heading, double mm)
{
    p.setFont(ReportFont(l.size, heading));
    for (int c = 0; c < texts.size(); ++c) {
        const QRectF cell(x, y, l.widths[c], l.rowHeight);
        if (heading)
            p.fillRect(cell, QColor(221, 235, 247));
        p.drawRect(cell);
        const bool number = columns[c].kind != Reports::ReportColumn::Kind::Text;
        const Qt::Alignment align = heading ? Qt::AlignCenter : (number ? Qt::AlignRight : Qt::AlignLeft);
        p.drawText(cell.adjusted(1.5 * mm, 0, -1.5 * mm, 0), align | Qt::AlignVCenter, texts[c]);
        x += l.widths[c];
    }
}

} // namespace

TableRenderer::TableRenderer(QList<Reports::ReportTable> tables)
    : m_tables(std::move(tables))
{
}

bool TableRenderer::paint(QPagedPaintDevice& device, const Header& header) const
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    Pages pages(p, device);
    const double mm = pages.mm();
    // The header is given the whole page, not what is left of it, and 4 mm stay free below the
    // height it reports.
    if (header)
        pages.advance(header(p, QRectF(0, 0, device.width(), device.height())) + 4 * mm);
    p.setPen(QPen(Qt::black, 0.2 * mm));
    for (qsizetype t = 0; t < m_tables.size(); ++t) {
        const Reports::ReportTable& table = m_tables[t];
        // Each table is measured by itself, so a wide one does not shrink the font of its
        // neighbours.
        const Layout l = layoutOf(table, pages.width(), mm, &device);
        const double titleHeight = QFontMetricsF(ReportFont(12, true), &device).height() + 2 * mm;
        QStringList headings;
        for (const auto& c : table.columns)
            headings << c.heading;
        // A table starts on a new page unless its title, headings and a first row fit.
        if (t > 0 && pages.room() < titleHeight + 2 * l.rowHeight)
            pages.next();
        p.setFont(ReportFont(12, true));
        p.drawText(QRectF(0, pages.y(), pages.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, table.title);
        pages.advance(titleHeight);
        paintRow(p, l, 0, pages.y(), headings, table.columns, true, mm);
        pages.advance(l.rowHeight);
        for (int r = 0; r < table.rows.size(); ++r) {
            // Checked before the row is painted, so a row is not split between pages. The row that
            // did not fit follows below the repeated headings.
            if (pages.room() < l.rowHeight) {
                pages.next();
                p.setPen(QPen(Qt::black, 0.2 * mm));
                paintRow(p, l, 0, pages.y(), headings, table.columns, true, mm);
                pages.advance(l.rowHeight);
            }
            QStringList cells;
            for (int c = 0; c < table.columns.size(); ++c)
                cells << table.cellText(r, c);
            paintRow(p, l, 0, pages.y(), cells, table.columns, false, mm);
            pages.advance(l.rowHeight);
        }
        // This gap may take room() below zero; the check before the next table then starts a new
        // page.
        pages.advance(6 * mm);
    }
    // next() has numbered the pages before; the last one gets its number here, even when there are
    // no tables.
    pages.footer();
    return p.end();
}

QString TableRenderer::writePdf(const QString& path) const
{
    return WritePdfFile(path, m_tables.isEmpty() ? QString() : m_tables.front().title, QPageLayout::Landscape,
                        [this](QPagedPaintDevice& device) { return paint(device); });
}
