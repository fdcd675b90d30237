// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/AdminTool.h"
#include "tools/AdminVerb.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The application knows the program's folder, which says where the files live (--help
    // shows it). A verb that paints gets fonts and a painter from a GUI application drawing
    // offscreen: a display is neither needed nor used.
    const AdminVerb* verb = args.isEmpty() ? nullptr : AdminTool::find(args.front());
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    char* appArgv[] = { argv[0], platform, offscreen, nullptr };
    int appArgc = 1;
    std::unique_ptr<QCoreApplication> app;
    if (verb && verb->paints && verb->paints(args.mid(1))) {
        appArgc = 3;
        app = std::make_unique<QGuiApplication>(appArgc, appArgv);
    } else {
        app = std::make_unique<QCoreApplication>(appArgc, appArgv);
    }
    int code = AdminTool::run(ToolIo::console(), args);
    // What the verb printed is its result: lost on the way (a redirection to a full disk), it
    // did not succeed.
    if (QString why; !ToolIo::finishConsole(&why)) {
        *ToolIo::console().err << QStringLiteral("veltrane-admin: 无法写出标准输出（%1），结果不完整。").arg(why)
                               << Qt::endl;
        code = ExitFailed;
    }
    return code;
}
