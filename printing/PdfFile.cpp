// SPDX-License-Identifier: GPL-3.0-or-later
#include "printing/PdfFile.h"

#include "core/base/AtomicFile.h"
#include "printing/PdfTextRepair.h"
#include "printing/ReportFont.h"

#include <QBuffer>
#include <QDir>
#include <QPdfWriter>

namespace {

QList<QFont> reportFonts()
{
    return { ReportFont(10), ReportFont(10, true) };
}

} // namespace

QString WritePdfFile(const QString& path, const QString& title, QPageLayout::Orientation orientation,
                     const std::function<bool(QPagedPaintDevice& device)>& paint)
{
    // Painted in memory and repaired there, then written whole under a temporary name that takes
    // the file's name once it is on the disk.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    bool painted = false;
    {
        QPdfWriter writer(&pdf);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Veltrane"));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        painted = paint(writer);
    }
    if (!painted || pdf.data().isEmpty())
        return QStringLiteral("无法写入文件 %1。").arg(QDir::toNativeSeparators(path));
    QByteArray bytes = pdf.data();
    RepairPdfBytes(bytes, reportFonts());
    return AtomicFile::writeWhole(path, bytes);
}

bool RepairReportPdf(const QString& path)
{
    return RepairPdfText(path, reportFonts());
}
