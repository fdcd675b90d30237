// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;

// Writes a new PDF file on A4 with margins of 10 mm, at 300 dots per inch: `paint` paints its
// pages onto the writer and says whether it could. The file's text is repaired for readers
// (RepairPdfText), and the file is written whole or not at all (AtomicFile). Returns an empty
// text, or what went wrong (a full disk says so); the path is then as it was.
QString WritePdfFile(const QString& path, const QString& title, QPageLayout::Orientation orientation,
                     const std::function<bool(QPagedPaintDevice& device)>& paint);

// RepairPdfText for a PDF file painted with the report fonts (by Qt's printer as well).
bool RepairReportPdf(const QString& path);
