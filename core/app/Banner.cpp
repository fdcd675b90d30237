// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Banner.h"

#include "core/base/Version.h"

// Gives the fixed texts that name the program, and passes its version through.
QString AppBanner()
{
    return QStringLiteral("Veltrane 学生成绩管理系统");
}

QString AppTitle()
{
    return QStringLiteral("Veltrane");
}

QString AppVersion()
{
    return ProgramVersion();
}
