#include "printing/PdfFile.h"

#include "printing/PdfTextRepair.h"
#include "printing/ReportFont.h"

#include <QFile>
#include <QPdfWriter>

QString WritePdfFile(const QString& path, const QString& title, QPageLayout::Orientation orientation,
                     const std::function<bool(QPagedPaintDevice& device)>& paint)
{
    const bool existed = QFile::exists(path);
    bool painted = false;
    {
        QPdfWriter writer(path);
        writer.setResolution(300);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Veltrane"));
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
        painted = paint(writer);
    }
    // The writer says nothing of a failed write; a file it could not open is not there.
    if (!painted || !QFile::exists(path) || !RepairReportPdf(path)) {
        if (!existed)
            QFile::remove(path);
        return QStringLiteral("无法写入文件 %1。").arg(path);
    }
    return {};
}

bool RepairReportPdf(const QString& path)
{
    return RepairPdfText(path, { ReportFont(10), ReportFont(10, true) });
}
