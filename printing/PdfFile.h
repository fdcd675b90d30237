#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;

// Writes a new PDF file on A4 with margins of 10 mm, at 300 dots per inch: `paint` paints its
// pages onto the writer and says whether it could. Afterwards the file's text is repaired for
// readers (RepairPdfText). Returns an empty text, or what went wrong; a file that could not be
// written whole is not left behind unless it was there before.
QString WritePdfFile(const QString& path, const QString& title, QPageLayout::Orientation orientation,
                     const std::function<bool(QPagedPaintDevice& device)>& paint);

// RepairPdfText for a PDF file painted with the report fonts (by Qt's printer as well).
bool RepairReportPdf(const QString& path);
