// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/DbError.h"

namespace {

// The meaning of a kind for someone in the school office; empty where the message is always
// this program's own complete text.
QString headline(DbError::Kind kind)
{
    using Kind = DbError::Kind;
    // Each kind is listed and there is no default, so a compiler that warns about unhandled
    // enumerators points out a new kind here.
    switch (kind) {
    case Kind::Busy:
        return QStringLiteral("另一台电脑正在使用数据库，请稍后再试。");
    case Kind::ReadOnly:
        return QStringLiteral("数据库只允许读取（数据库文件或它所在的文件夹只读，或服务器上的用户没有修改的权限），"
                              "无法保存任何修改。");
    case Kind::Full:
        return QStringLiteral("磁盘已满，无法保存。请先腾出磁盘空间再试。");
    case Kind::Constraint:
        return QStringLiteral("这项修改不符合数据库的规则（例如重复的值），没有保存。");
    case Kind::CannotOpen:
        return QStringLiteral("无法打开数据库。");
    case Kind::NotADatabase:
    case Kind::NotOurSchema:
        return QStringLiteral("这个文件不是本程序的数据库。");
    case Kind::Other:
        return QStringLiteral("数据库出错。");
    case Kind::LoginRefused:
        return QStringLiteral("数据库服务器不接受这个登录：用户名或密码不对。");
    // These get no headline; DescribeDbError() then returns the message alone.
    case Kind::NotConnected:
    case Kind::ReadOnlyResult:
    case Kind::RowGone:
    case Kind::IsFolder:
    case Kind::SchemaVersion:
        break;
    }
    return {};
}

} // namespace

QString DescribeDbError(const DbError& error)
{
    // Busy with code 5 and "database is locked" gives the headline, a line break and
    // "详细信息：database is locked"; with code 0 the message follows without that label.
    const QString words = error.engineCode() != 0 ? QStringLiteral("详细信息：") + error.message() : error.message();
    const QString head = headline(error.kind());
    if (head.isEmpty())
        return words;
    // Reached only with code 0 and an empty message, since the label alone already makes the words
    // non-empty.
    if (words.isEmpty())
        return head;
    return head + QLatin1Char('\n') + words;
}
