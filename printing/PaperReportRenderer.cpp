// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PaperReportRenderer.h"

#include "core/base/Format.h"
#include "core/reports/PaperTables.h"
#include "printing/PdfFile.h"
#include "printing/ReportFont.h"
#include "printing/TableRenderer.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// Turns one analysis into a few summary lines and an ordered list of tables, and paints both
// through TableRenderer. writePdf() passes paint() to WritePdfFile as its callback; paint() takes
// the text from summary() and the rest from tables(), and gives TableRenderer a callback that
// draws the heading and returns the height it used. The analysis is held by reference, so it must
// outlive the renderer. Figures without a value are printed as a dash.
QString measure(const std::optional<double>& v)
{
    return v ? Reports::ReportTable::CellText(*v, Reports::ReportColumn::Kind::Measure) : QStringLiteral("—");
}

QString figure(const std::optional<double>& v)
{
    return v ? Reports::ReportTable::CellText(*v, Reports::ReportColumn::Kind::Figure) : QStringLiteral("—");
}

} // namespace

PaperReportRenderer::PaperReportRenderer(const Papers::PaperAnalysis& analysis)
    : m_analysis(analysis)
{
}

QList<Reports::ReportTable> PaperReportRenderer::tables() const
{
    // The order here is the order in the report. The points and options tables are added only when
    // the paper has such data; the first and the last table are always there.
    QList<Reports::ReportTable> out { Reports::ScopeAgainstGradeTable(m_analysis) };
    if (m_analysis.marks().paper.hasPoints())
        out << Reports::PointTable(m_analysis);
    if (!m_analysis.options().isEmpty())
        out << Reports::OptionTable(m_analysis);
    out << Reports::DistributionTable(m_analysis);
    return out;
}

QStringList PaperReportRenderer::summary() const
{
    const Papers::Figures& f = m_analysis.total();
    // The last entry is read as the whole grade, so classes() must not be empty and must keep the
    // grade at its end.
    const Papers::ClassRates& grade = m_analysis.classes().last();
    QStringList lines;
    lines << QStringLiteral("人数 %1（年级 %2），满分 %3，平均分 %4，标准差 %5")
                 .arg(f.sat)
                 .arg(grade.sat)
                 .arg(NumberText(m_analysis.marks().paper.full()), figure(f.mean), figure(f.deviation));
    // The band is looked up only when its figure exists; otherwise %2 or %5 becomes empty and the
    // dash stands alone.
    lines << QStringLiteral("难度 %1%2（年级 %3），区分度 %4%5，信度α %6")
                 .arg(measure(f.rate),
                      f.rate ? QStringLiteral("，") + Papers::PaperAnalysis::DifficultyBand(*f.rate) : QString(),
                      measure(grade.total), measure(f.discrimination),
                      f.discrimination
                          ? QStringLiteral("，") + Papers::PaperAnalysis::DiscriminationBand(*f.discrimination)
                          : QString(),
                      measure(m_analysis.alpha()));
    const QStringList weakest = Reports::WeakestQuestions(m_analysis, 5);
    if (!weakest.isEmpty())
        lines << QStringLiteral("得分率比年级低得最多的题：") + weakest.join(QStringLiteral("、"));
    return lines;
}

bool PaperReportRenderer::paint(QPagedPaintDevice& device) const
{
    const QString title = Reports::PaperTitle(m_analysis);
    const QStringList lines = summary();
    return TableRenderer(tables()).paint(device, [&](QPainter& p, const QRectF& page) {
        const double mm = p.device()->logicalDpiY() / 25.4;
        p.setFont(ReportFont(14, true));
        // Measured for the painter's device, since its resolution decides how many units a point
        // size takes.
        const double titleHeight = QFontMetricsF(p.font(), p.device()).height();
        p.drawText(QRectF(page.left(), page.top(), page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, title);
        double y = page.top() + titleHeight + 1.5 * mm;
        p.setFont(ReportFont(10));
        const double lineHeight = QFontMetricsF(p.font(), p.device()).height() + 0.8 * mm;
        for (const QString& line : lines) {
            p.drawText(QRectF(page.left(), y, page.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += lineHeight;
        }
        // A height counted from the top of the page, not a position on it.
        return y - page.top();
    });
}

QString PaperReportRenderer::writePdf(const QString& path) const
{
    return WritePdfFile(path, Reports::PaperTitle(m_analysis), QPageLayout::Portrait,
                        [this](QPagedPaintDevice& device) { return paint(device); });
}
