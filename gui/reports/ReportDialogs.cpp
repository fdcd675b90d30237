// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ReportDialogs.h"

#include "core/base/AtomicFile.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"
#include "printing/PdfFile.h"

#include <QFile>
#include <QPrinter>

// Takes a report through preview, printer choice and output. PreviewAndPrint calls the caller's
// paint function for the preview and again for the chosen printer; PrintFileOutput wraps that
// second run when the target is a PDF, sending it to a temporary file that finish() checks and
// commits.
bool AskPrinter(QPrinter& printer, QWidget* parent)
{
    return outsideWorld().choosePrinter(printer, parent);
}

bool PreviewAndPrint(QPrinter& printer, QWidget* parent, const std::function<bool(QPrinter& printer)>& paint)
{
    if (!outsideWorld().previewPrint(printer, parent, [&](QPrinter* shown) { paint(*shown); }))
        return false;
    if (!AskPrinter(printer, parent))
        return false;
    // Has to follow AskPrinter, where the output file can be set, and precede paint, because it
    // changes the printer's file name.
    PrintFileOutput file(printer);
    if (const QString problem = file.problem(); !problem.isEmpty()) {
        ShowMessage(problem, MessageStyle::Information);
        return false;
    }
    if (!paint(printer)) {
        ShowMessage(QStringLiteral("无法打印：打印机不能使用。"), MessageStyle::Information);
        return false;
    }
    if (const QString error = file.finish(); !error.isEmpty()) {
        ShowMessage(error, MessageStyle::Information);
        return false;
    }
    return true;
}

PrintFileOutput::PrintFileOutput(QPrinter& printer)
{
    // Leaves m_file null for other output, which problem() and finish() read as nothing to do.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_file = std::make_unique<AtomicFile>(printer.outputFileName());
    if (m_file->open())
        printer.setOutputFileName(m_file->temporaryPath());
}

PrintFileOutput::~PrintFileOutput() = default;

QString PrintFileOutput::problem() const
{
    return m_file ? m_file->errorText() : QString();
}

QString PrintFileOutput::finish()
{
    if (!m_file)
        return {};
    if (m_file->failed())
        return m_file->errorText();
    // The printer has closed its file; what it could not write shows as a file that is no PDF.
    const bool written = m_file->commit([](const QString& temporary) {
        // The first five bytes must be the PDF signature; the file is closed before the repair
        // works on it by path.
        QFile f(temporary);
        if (!f.open(QIODevice::ReadOnly) || f.read(5) != "%PDF-")
            return QStringLiteral("打印出的文件不完整。");
        f.close();
        return RepairReportPdf(temporary) ? QString() : QStringLiteral("无法修改打印出的文件。");
    });
    return written ? QString() : m_file->errorText();
}
