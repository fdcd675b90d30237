// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/SheetMessages.h"

namespace SheetMessages {

// Builds the Chinese sentences shown to the user when a file or sheet cannot be read. Each
// function puts its arguments into a fixed text and keeps no state, so callers add only the file
// name and a reason or detail.
QString CannotOpen(const QString& file, const QString& reason)
{
    // Both values go in with one arg call: in chained calls a file name containing "%2" would be
    // taken for a placeholder.
    return QStringLiteral("无法打开文件“%1”：%2").arg(file, reason);
}

QString NotASpreadsheet(const QString& file)
{
    return QStringLiteral("这不是表格文件：“%1”。请选择 .xlsx、.xls 或 .csv 文件。").arg(file);
}

QString OtherFormat(const QString& file, const QString& format)
{
    return QStringLiteral("“%1”是%2，无法直接导入。请在表格程序中打开它，另存为 .xlsx 文件后再导入。")
        .arg(file, format);
}

QString Damaged(const QString& file, const QString& detail)
{
    return QStringLiteral("文件已损坏，无法读取：“%1”（%2）。").arg(file, detail);
}

QString Encrypted()
{
    return QStringLiteral("此文件已加密，请先在表格程序中去掉密码再导入。");
}

QString TooLarge(const QString& file, const QString& detail)
{
    return QStringLiteral("表格太大，无法导入：“%1”（%2）。请把它分成几个较小的文件。").arg(file, detail);
}

QString UnknownEncoding(const QString& file)
{
    return QStringLiteral("无法识别“%1”的文字编码。请在表格程序中把它另存为 UTF-8 编码的 CSV 文件后再导入。").arg(file);
}

QString NoSuchSheet(const QString& name)
{
    return QStringLiteral("文件中没有名为“%1”的工作表。").arg(name);
}

QString NoSheets(const QString& file)
{
    return QStringLiteral("“%1”中没有可以读取的工作表。").arg(file);
}

QString EmptyFile(const QString& file)
{
    return QStringLiteral("“%1”是空文件，没有可以导入的内容。").arg(file);
}

QString Position(qint64 row, qint64 column)
{
    // Without a column, which is the default 0, only the row is named.
    if (column <= 0)
        return QStringLiteral("第 %1 行").arg(row);
    return QStringLiteral("第 %1 行第 %2 列").arg(row).arg(column);
}

} // namespace SheetMessages
