// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/SlipRenderer.h"

#include "printing/PdfFile.h"
#include "printing/ReportFont.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// The font size at which every cell text fits its column, from 10 pt down to 6 pt.
double fittingSize(const QStringList& texts, double columnWidth, double paddingWidth, QPaintDevice* device)
{
    // Tries 10, 9.5 and so on down to 6.5 and returns the first size at which all texts fit with
    // their padding. 6 is the floor and is returned without measuring.
    for (double size = 10; size > 6; size -= 0.5) {
        const QFontMetricsF fm(ReportFont(size), device);
        const bool fits = std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
            return fm.horizontalAdvance(t) + paddingWidth <= columnWidth;
        });
        if (fits)
            return size;
    }
    return 6;
}

} // namespace

// Keeps a reference to the slips, which must outlive the renderer. Clamping keeps m_perPage at 1
// or more, so the divisions by it are sound.
SlipRenderer::SlipRenderer(const Reports::ScoreSlips& slips, int perPage)
    : m_slips(slips)
    , m_perPage(std::clamp(perPage, MinPerPage, MaxPerPage))
{
}

int SlipRenderer::pageCount() const
{
    // Rounds up: 11 slips at 5 to a page give (11 + 4) / 5 = 3. No slips give 0.
    return int((m_slips.slips.size() + m_perPage - 1) / m_perPage);
}

bool SlipRenderer::paint(QPagedPaintDevice& device) const
{
    QPainter p;
    if (!p.begin(&device))
        return false;
    const double mm = device.logicalDpiY() / 25.4;
    const QRectF page(0, 0, device.width(), device.height());
    // Depends on m_perPage alone, so slips on a partly filled last page keep the same height and
    // cut positions.
    const double height = page.height() / m_perPage;
    for (qsizetype i = 0; i < m_slips.slips.size(); ++i) {
        const int onPage = int(i % m_perPage);
        // A page is started just before its first slip, so no blank page comes first or last. With
        // 5 to a page, i = 5 starts the second.
        if (i > 0 && onPage == 0)
            device.newPage();
        const QRectF area(page.left(), page.top() + onPage * height, page.width(), height);
        paintSlip(p, area, m_slips.slips[i], mm);
        // The cut line below every slip but the last of a page.
        if (onPage + 1 < m_perPage && i + 1 < m_slips.slips.size()) {
            QPen pen(Qt::gray, 0.25 * mm, Qt::DashLine);
            p.setPen(pen);
            p.drawLine(QPointF(area.left(), area.bottom()), QPointF(area.right(), area.bottom()));
        }
    }
    return p.end();
}

QString SlipRenderer::writePdf(const QString& path) const
{
    return WritePdfFile(path, QStringLiteral("%1 成绩单").arg(m_slips.request.exam), QPageLayout::Portrait,
                        [this](QPagedPaintDevice& device) { return paint(device); });
}

QString SlipRenderer::LevelsLegend(const Reports::LevelShares& shares)
{
    const QStringList names = Reports::LevelShares::Names();
    const QList<double>& s = shares.percents;
    QStringList parts;
    // Stops at the shorter of the two lists. The first part is worded as the top share, the last
    // name as the final share and those between as following shares; a first share of 20 reads "A
    // 为前 20%".
    for (int i = 0; i < names.size() && i < s.size(); ++i) {
        const QString share = QString::number(s[i]) + QLatin1Char('%');
        parts << (i == 0                      ? QStringLiteral("A 为前 %1").arg(share)
                      : i + 1 == names.size() ? QStringLiteral("%1 为最后 %2").arg(names[i], share)
                                              : QStringLiteral("%1 为其后 %2").arg(names[i], share));
    }
    return QStringLiteral("等级按年级中成绩高于本人的人数比例评定：") + parts.join(QStringLiteral("，"))
        + QStringLiteral("。");
}

QString SlipRenderer::rankLine(const QString& label, const QString& rank, const QString& change)
{
    // A rank of 3 with the change "+2" reads "label：3（+2）"; with an empty change the brackets are
    // left out.
    QString line = label + QStringLiteral("：") + rank;
    if (!change.isEmpty())
        line += QStringLiteral("（%1）").arg(change);
    return line;
}

// Works from top to bottom: each block is placed from the bottom of the one before, first through
// `line`, then through `y`, so a taller block pushes down all that follow and leaves less room for
// 失分题.
void SlipRenderer::paintSlip(QPainter& p, const QRectF& area, const Reports::ScoreSlip& slip, double mm) const
{
    const Reports::SlipRequest& request = m_slips.request;
    const QRectF r = area.adjusted(3 * mm, 4 * mm, -3 * mm, -3 * mm);
    // Sets the pen anew because paint() leaves a gray dashed one after a cut line, and both the
    // text and the table borders use it.
    p.setPen(QPen(Qt::black, 0.2 * mm));

    // The title and the class at the right.
    p.setFont(ReportFont(12, true));
    const double titleHeight = QFontMetricsF(p.font(), p.device()).height();
    QRectF line(r.left(), r.top(), r.width(), titleHeight);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 成绩单").arg(request.exam));
    p.setFont(ReportFont(10));
    p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, request.grade + QLatin1Char(' ') + slip.klass);

    const double textHeight = QFontMetricsF(p.font(), p.device()).height();
    line.translate(0, titleHeight + 1.5 * mm);
    line.setHeight(textHeight);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("姓名：%1　　学号：%2").arg(slip.name, slip.number));
    if (!slip.classChange.isEmpty())
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("名次变化与“%1”相比").arg(request.compareExam));

    // The marks: a column per subject and one for the total; rows 科目, 成绩 and perhaps 等级.
    QStringList heads = m_slips.subjects;
    // The total is added to local copies, in the same place in each row, so that columns line up.
    // It also means there is at least one column to divide the width by.
    heads << QStringLiteral("总分");
    QStringList marks = slip.marks;
    marks << slip.total;
    QList<QStringList> rows { heads, marks };
    QStringList labels { QStringLiteral("科目"), QStringLiteral("成绩") };
    if (request.levels) {
        QStringList levels = slip.levels;
        levels << slip.totalLevel;
        rows << levels;
        labels << QStringLiteral("等级");
    }
    const double labelWidth = 14 * mm;
    // With 9 subjects and the total on A4, 184 mm less 14 mm for the labels leaves 10 columns of
    // 17 mm.
    const double columnWidth = (r.width() - labelWidth) / heads.size();
    QStringList cells = heads + marks;
    const double size = fittingSize(cells, columnWidth, 2 * mm, p.device());
    const QFont cellFont = ReportFont(size);
    const double rowHeight = QFontMetricsF(cellFont, p.device()).height() + 2.5 * mm;
    double y = line.bottom() + 2 * mm;
    // y also advances after the last row, so after the loop it is the table's bottom edge, from
    // which the next line is placed.
    for (int row = 0; row < rows.size(); ++row, y += rowHeight) {
        p.setFont(row == 0 ? ReportFont(size, true) : cellFont);
        QRectF cell(r.left(), y, labelWidth, rowHeight);
        p.drawRect(cell);
        p.drawText(cell, Qt::AlignCenter, labels[row]);
        for (int c = 0; c < heads.size(); ++c) {
            cell = QRectF(r.left() + labelWidth + c * columnWidth, y, columnWidth, rowHeight);
            p.drawRect(cell);
            // value() gives an empty text past the end, so a row shorter than the heads prints
            // empty cells.
            p.drawText(cell, Qt::AlignCenter, rows[row].value(c));
        }
    }

    // Ranks and places moved, or how 等级 are given.
    p.setFont(ReportFont(request.levels ? 8 : 10));
    line = QRectF(r.left(), y + 1.5 * mm, r.width(), QFontMetricsF(p.font(), p.device()).height());
    // The legend takes the place of the ranks, so a slip shows one or the other.
    if (request.levels) {
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, LevelsLegend(request.shares));
    } else {
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
                   rankLine(QStringLiteral("班级名次"), slip.classRank, slip.classChange) + QStringLiteral("　　")
                       + rankLine(QStringLiteral("年级名次"), slip.gradeRank, slip.gradeChange));
    }
    // The parent's code at the right of that line, for the web service's 家长查询.
    if (!slip.parentCode.isEmpty()) {
        const QFont kept = p.font();
        p.setFont(ReportFont(10, true));
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("家长查询码：") + slip.parentCode);
        p.setFont(kept);
    }

    // 失分题, in what room the slip has left; what does not fit ends in "…".
    if (!slip.lost.isEmpty()) {
        p.setFont(ReportFont(7.5));
        // The height is what the blocks above have left, and can be zero or negative when many
        // slips share a page.
        const QRectF box(r.left(), line.bottom() + 1 * mm, r.width(), r.bottom() - line.bottom() - 1 * mm);
        const QString text = QStringLiteral("失分题　题号 得分/满分（班级平均分/年级平均分）：")
            + slip.lost.join(QStringLiteral("；"));
        const QFontMetricsF fm(p.font(), p.device());
        const auto fits
            = [&](const QString& t) { return fm.boundingRect(box, Qt::TextWordWrap, t).height() <= box.height(); };
        QString shown = text;
        if (!fits(shown)) {
            // Binary search for the longest beginning that still fits with "…" added. Prefixes
            // longer than `high` are ruled out, and `low` is the longest known to fit, or 0.
            qsizetype low = 0;
            qsizetype high = text.size();
            while (low < high) {
                // Rounded up so that the search ends: with low = 3 and high = 4, rounding down
                // would give 3 again and `low` would never move.
                const qsizetype mid = (low + high + 1) / 2;
                if (fits(text.left(mid) + QStringLiteral("…")))
                    low = mid;
                else
                    high = mid - 1;
            }
            shown = text.left(low) + QStringLiteral("…");
        }
        // Without any height left, not even the "…" is drawn.
        if (box.height() > 0)
            p.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, shown);
    }
}
