// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/DatabaseStartup.h"

#include "core/app/Banner.h"
#include "core/app/DatabaseChoice.h"
#include "core/data/Database.h"
#include "core/data/SchemaUpgrade.h"
#include "core/db/DbError.h"
#include "core/services/LoginCheck.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"
#include "gui/session/FirstStartDialog.h"

DatabaseLocation ChooseDatabaseLocation(const QStringList& arguments)
{
    if (const DatabaseLocation found = DatabaseChoice::find(arguments); !found.isEmpty())
        return found;
    FirstStartDialog window;
    if (window.exec() != QDialog::Accepted)
        EndProgram(0);
    DatabaseChoice::remember(window.chosen());
    return window.chosen();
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
