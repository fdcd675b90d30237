#include "core/app/Banner.h"

#ifndef VELTRANE_VERSION
#define VELTRANE_VERSION "0.0.0"
#endif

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
    return QStringLiteral(VELTRANE_VERSION);
}
