// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/ExportToExcel.h"

#include "core/data/RecordSet.h"
#include "core/data/Workbook.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

// Reserves a name no other export (of this or another copy of the program) uses: pressing the
// button twice gives two workbooks.
QString reserveWorkbookName(const QString& name, QString* error)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    // Qt gives an empty path when the configured temporary folder does not exist.
    if (folder.isEmpty() || !QDir(folder).exists()) {
        *error = QStringLiteral("找不到临时文件夹, 无法创建工作簿 (请检查 TMPDIR 设置)");
        return {};
    }
    QTemporaryFile file(QDir(folder).filePath(
        QStringLiteral("%1-%2-XXXXXX.xlsx")
            .arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    file.setAutoRemove(false);
    if (!file.open()) {
        *error = QStringLiteral("无法在临时文件夹 %1 中创建工作簿: %2")
                     .arg(QDir::toNativeSeparators(folder), file.errorString());
        return {};
    }
    return file.fileName();
}

// Writes the rows (at most a sheet's) below the headings, of `totalRows` shown.
void exportRows(const RecordSetPtr& rows, const QStringList& headings, const QString& name, int totalRows)
{
    QString error;
    const QString path = reserveWorkbookName(name, &error);
    if (path.isEmpty()) {
        ShowMessage(error, MessageStyle::Information);
        return;
    }

    // The rows as they are now, written beside the windows: the window stays usable meanwhile, and
    // the rows it shows may change without the file seeing it. A stop leaves no file.
    const auto progress = std::make_shared<Progress>(QStringLiteral("正在导出到工作簿……"), true);
    Workbook::Report report;
    BackgroundWork::run(progress, [&] { report = Workbook::write(*rows, path, headings, progress.get()); });
    if (report.stopped) {
        QFile::remove(path);
        BackgroundWork::tell(QStringLiteral("导出已取消，没有留下工作簿。"));
        return;
    }
    if (!report.ok()) {
        QFile::remove(path);
        ShowMessage(QStringLiteral("无法生成工作簿: %1").arg(report.error), MessageStyle::Information);
        return;
    }
    const QString shown = QDir::toNativeSeparators(path);
    // Counted against the rows shown, of which the file got the first ones.
    report.rowsNotWritten = totalRows - report.rowsWritten;
    if (report.rowsNotWritten > 0)
        ShowMessage(QStringLiteral("表格共有 %1 行, 工作表最多只能容纳 %2 行: 只写入了前 %2 行, 其余 %3 行没有写入.")
                        .arg(report.rowsWritten + report.rowsNotWritten)
                        .arg(report.rowsWritten)
                        .arg(report.rowsNotWritten),
                    MessageStyle::Information);

    if (!outsideWorld().openWorkbook(path))
        ShowMessage(QStringLiteral("没有找到可以打开 .xlsx 工作簿的电子表格程序.\n工作簿已保存在: %1").arg(shown),
                    MessageStyle::Information);
}

} // namespace

void ExportGrid(const DataGrid* grid, const QString& name)
{
    const RecordSetPtr rs = grid ? grid->recordSet() : nullptr;
    if (!rs || rs->State() == 0 || rs->RecordCount() == 0)
        return;
    const RecordSetModel* model = grid->recordSetModel();
    const QHeaderView* header = grid->horizontalHeader();
    struct Shown
    {
        int field;
        std::function<QString(const QVariant&)> display;
    };
    QList<Shown> shown;
    QStringList headings;
    QVector<ResultTable::Column> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (grid->isColumnHidden(column) || model->fieldOf(column) < 0)
            continue;
        const int field = model->fieldOf(column);
        shown << Shown { field, model->displayTextOf(rs->FieldName(field)) };
        headings << model->headerData(column, Qt::Horizontal).toString();
        columns << ResultTable::Column { headings.last(), {}, {}, {} };
    }
    // The heading row is one of the sheet's rows.
    const int rows = std::min(rs->RecordCount(), Workbook::MaxRows - 1);
    auto table = std::make_unique<ResultTable>(columns);
    table->appendRows(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < shown.size(); ++c) {
            const QVariant v = rs->valueAt(r, shown[c].field);
            table->setValue(r, c, shown[c].display ? QVariant(shown[c].display(v)) : v);
        }
    }
    exportRows(RecordSet::ReadOnly(std::move(table)), headings, name, rs->RecordCount());
}
