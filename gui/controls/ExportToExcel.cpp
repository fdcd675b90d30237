#include "gui/controls/ExportToExcel.h"

#include "core/data/Workbook.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/Messages.h"
#include "gui/controls/OutsideWorld.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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

} // namespace

void ExportToExcel(RecordSetPtr rs)
{
    ExportToExcel(std::move(rs), {}, QStringLiteral("打印明细"));
}

void ExportToExcel(RecordSetPtr rs, const QStringList& headings, const QString& name)
{
    if (!rs || rs->State() == 0 || rs->RecordCount() == 0)
        return;

    QString error;
    const QString path = reserveWorkbookName(name, &error);
    if (path.isEmpty()) {
        ShowMessage(error, MessageStyle::Information);
        return;
    }

    // The rows as they are now, written beside the windows: the window stays usable meanwhile, and
    // the rows it shows may change without the file seeing it. A stop leaves no file.
    const RecordSetPtr rows = rs->Snapshot(Workbook::MaxRows);
    const auto progress = std::make_shared<Progress>(QStringLiteral("正在导出到工作簿……"), true);
    Workbook::Report report;
    BackgroundWork::run(progress, [&] {
        report = headings.isEmpty() ? Workbook::write(*rows, path, progress.get())
                                    : Workbook::write(*rows, path, headings, progress.get());
    });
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
    report.rowsNotWritten = rs->RecordCount() - report.rowsWritten;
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
