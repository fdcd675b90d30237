// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/CodeSheetRenderer.h"

#include "printing/PdfFile.h"
#include "printing/ReportFont.h"

#include <QPagedPaintDevice>
#include <QPainter>

// Paints a title and up to PerPage strips of equal height on each page, one strip per slip. The
// painting is a callback given to WritePdfFile, which supplies the A4 device and turns a false
// return into an error text. The title and slips are held by value. pageCount() and the page loop
// in writePdf() must agree on the number of pages, down to one page for an empty list.
CodeSheetRenderer::CodeSheetRenderer(QString title, QList<Slip> slips)
    : m_title(std::move(title))
    , m_slips(std::move(slips))
{
}

int CodeSheetRenderer::pageCount() const
{
    // Rounds up: 9 slips give (9 + 7) / 8 = 2 pages.
    return std::max<int>(1, int((m_slips.size() + PerPage - 1) / PerPage));
}

QString CodeSheetRenderer::writePdf(const QString& path) const
{
    return WritePdfFile(path, m_title, QPageLayout::Portrait, [this](QPagedPaintDevice& device) {
        QPainter p;
        if (!p.begin(&device))
            return false;
        const QRectF page(0, 0, device.width(), device.height());
        const double mm = device.logicalDpiX() / 25.4;
        // The top 12 mm hold the title; on the 277 mm between the margins each slip gets (277 -
        // 12) / 8, about 33 mm.
        const double slipHeight = (page.height() - 12 * mm) / PerPage;
        // The test on pageNo lets the body run once without slips, so the title is still printed.
        for (int first = 0, pageNo = 0; first < m_slips.size() || pageNo == 0; first += PerPage, ++pageNo) {
            if (pageNo > 0)
                device.newPage();
            p.setFont(ReportFont(12, true));
            p.drawText(QRectF(0, 0, page.width(), 10 * mm), Qt::AlignCenter, m_title);
            for (int i = first; i < qMin<qsizetype>(first + PerPage, m_slips.size()); ++i) {
                const Slip& s = m_slips[i];
                const QRectF area(0, 12 * mm + (i - first) * slipHeight, page.width(), slipHeight);
                QPen cut(Qt::gray, 0.3 * mm, Qt::DashLine);
                p.setPen(cut);
                p.drawLine(area.bottomLeft(), area.bottomRight());
                p.setPen(Qt::black);
                const QRectF inner = area.adjusted(4 * mm, 3 * mm, -4 * mm, -3 * mm);
                p.setFont(ReportFont(11, true));
                p.drawText(inner, Qt::AlignLeft | Qt::AlignTop,
                           QStringLiteral("%1　学号 %2　%3").arg(s.name, s.number, s.klass));
                p.setFont(ReportFont(18, true));
                p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, s.code);
                p.setFont(ReportFont(9));
                // Leaves the right 35% of the slip free for the large code, which the wrapped text
                // would otherwise run into.
                p.drawText(inner.adjusted(0, 0, -inner.width() * 0.35, 0),
                           Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
                           QStringLiteral(
                               "家长查询码：在学校的成绩查询网站选择“家长查询”，输入右边的查询码即可查看孩子的成绩。"
                               "请妥善保管，遗失可向学校申请更换。"));
            }
        }
        return p.end();
    });
}
