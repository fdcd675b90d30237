#include "gui/session/DatabaseStartup.h"

#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/data/Database.h"
#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "core/services/LoginCheck.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"

#include <QFileInfo>

DatabaseLocation ChooseDatabaseLocation(const QStringList& arguments)
{
    if (const DatabaseLocation found = DatabaseChoice::find(arguments); !found.isEmpty())
        return found;
    QString path = DatabaseChoice::examplePath();
    for (;;) {
        const QString answer
            = InputBox(QStringLiteral("程序同一目录下没有对应数据库,请输入数据位置!"), AppBanner(), path).trimmed();
        if (answer.isEmpty())
            EndProgram(0);
        path = answer;
        const DatabaseLocation typed = DatabaseLocation::fromText(path);
        if (typed.isServer() && typed.problem().isEmpty())
            break;
        if (typed.isServer()) {
            // Neither kept nor shown again: the box starts from the example.
            ShowMessage(typed.problem(), MessageStyle::Information);
            path = DatabaseChoice::examplePath();
            continue;
        }
        if (QFileInfo(path).isFile())
            break;
    }
    const DatabaseLocation chosen = DatabaseLocation::fromText(path);
    DatabaseChoice::remember(chosen);
    return chosen;
}

bool OpenDatabaseAtStart(const DatabaseLocation& location)
{
    // The people of a server that keeps their logins connect as themselves, once they log in.
    if (LoginCheck::PersonalLogins(location)) {
        ChooseDatabase(location);
        return true;
    }
    const QString doing = QStringLiteral("打开数据库“%1”").arg(location.displayText());
    UpgradeReport report;
    if (!GuardDb(doing, [&] { report = SchemaUpgrade::run(location); }))
        return false;
    if (report.upgraded())
        ShowMessage(SchemaUpgrade::describe(report), MessageStyle::Information);
    try {
        UseDatabase(location);
    } catch (const DbError&) {
        // The file has just been read; a failure now passes (another computer busy), and the
        // first statement connects again and says why if it still cannot.
    }
    return true;
}
