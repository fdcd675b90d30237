// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/ChangeContext.h"

#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

QString systemUser()
{
    // The account's own name; $USER is what a script may have set to anything.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

QString ChangeContext::ThisComputer()
{
    return QSysInfo::machineHostName();
}

ChangeContext ChangeContext::Here(const QString& user, const QString& source)
{
    return { user, ThisComputer(), source };
}

ChangeContext ChangeContext::Tool(const QString& detail)
{
    QString source = QStringLiteral("veltrane-admin");
    if (!detail.isEmpty())
        source += u' ' + detail;
    return { systemUser(), ThisComputer(), source };
}
