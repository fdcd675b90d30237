// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ReportOutput.h"

#include "core/reports/ReportWorkbook.h"
#include "gui/controls/GridColumnKeeper.h"
#include "gui/controls/Messages.h"
#include "gui/reports/ReportDialogs.h"
#include "gui/reports/ReportTableModel.h"
#include "printing/TableRenderer.h"

#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QPrinter>
#include <QPushButton>
#include <QTableView>

// Provides parts for report windows: choice boxes, buttons, sortable grids, and the steps for
// exporting and printing tables. A grid gets its own ReportTableModel, which a window fills later.
// ExportReport and PrintReport take finished report data and give false when the user cancels or
// the output fails.
QComboBox* ReportChoice(const QString& name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setEditable(false);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(6);
    return box;
}

// Refills the box and keeps the chosen name if it is still listed. Otherwise fallback picks the
// index: a negative one means the last, and one too large is cut to the last, so with 3 names both
// -1 and 5 give 2. An empty list gives -1, no selection.
void SetChoices(QComboBox* box, const QStringList& names, int fallback)
{
    const QString chosen = box->currentText();
    // Keeps connected slots from seeing the cleared box and the steps between.
    QSignalBlocker quiet(box);
    box->clear();
    box->addItems(names);
    int at = names.indexOf(chosen);
    if (at < 0 || chosen.isEmpty())
        at = fallback < 0 ? int(names.size()) - 1 : std::min<int>(fallback, int(names.size()) - 1);
    box->setCurrentIndex(at);
}

QPushButton* ReportButton(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

QTableView* ReportGrid(const QString& name, QWidget* parent)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    // The grid is the model's parent, so the model is deleted with it.
    grid->setModel(new ReportTableModel(grid));
    grid->setSortingEnabled(true);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setSortIndicatorShown(true);
    grid->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    new GridColumnKeeper(grid);
    return grid;
}

bool ExportReport(QWidget* parent, const QList<Reports::ReportSheet>& sheets, const QString& name)
{
    const QString path = AskSaveFileName(parent, QStringLiteral("导出到工作簿"),
                                         FileNameOf(name) + QStringLiteral(".xlsx"), QStringLiteral("工作簿 (*.xlsx)"));
    if (path.isEmpty())
        return false;
    // The returned text is the reason for a failure; empty means the workbook was written.
    if (const QString error = Reports::WriteReportWorkbook(sheets, path); !error.isEmpty()) {
        ShowMessage(error, MessageStyle::Information);
        return false;
    }
    ShowMessage(QStringLiteral("已导出到 %1。").arg(QDir::toNativeSeparators(path)), MessageStyle::Information);
    return true;
}

bool PrintReport(QWidget* parent, const QList<Reports::ReportTable>& tables)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    return PreviewAndPrint(printer, parent, [&](QPrinter& target) { return TableRenderer(tables).paint(target); });
}
