// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/WebLogins.h"

#include "core/data/Database.h"

// Writes a row to tblLoginLog for each login event reported and reads the newest rows back. The
// outcome is stored as the text OutcomeText gives, so latest() returns it as it stands and old
// rows keep their wording.
QString WebLogins::OutcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::LoggedIn:
        return QStringLiteral("登录");
    case Outcome::WrongPassword:
        return QStringLiteral("密码错误");
    case Outcome::Paused:
        return QStringLiteral("暂停");
    case Outcome::LoggedOut:
        return QStringLiteral("退出");
    }
    return {};
}

void WebLogins::record(Database& db, const QString& user, Outcome outcome, const QDateTime& at)
{
    db.execute(QStringLiteral("INSERT INTO tblLoginLog (时间, 用户, 来源, 结果) VALUES (?, ?, ?, ?)"),
               { at.toString(Qt::ISODate), user, QStringLiteral("网页"), OutcomeText(outcome) });
}

QList<WebLogins::Entry> WebLogins::latest(Database& db, int limit)
{
    // A limit of 0 asks for 1 row and 50000 for 10000. Rows are ordered by ID, not by the time
    // given.
    const auto rows = db.query(QStringLiteral("SELECT 时间, 用户, 结果 FROM tblLoginLog ORDER BY ID DESC LIMIT ?"),
                               { qBound(1, limit, 10000) });
    QList<Entry> list;
    for (int i = 0; i < rows->rowCount(); ++i)
        list << Entry { rows->textAt(i, 0), rows->textAt(i, 1), rows->textAt(i, 2) };
    return list;
}
