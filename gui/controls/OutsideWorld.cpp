// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/OutsideWorld.h"

#include "core/data/Database.h"
#include "gui/controls/DialogHandlers.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

namespace {

// Holds the real dialogs, desktop calls, clock and process exit behind replaceable functions, in
// one shared object. Code that goes through outsideWorld() picks up whatever function is set there
// at the moment of the call.
bool openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

OutsideWorld::OutsideWorld()
    : message(RealMessageBox)
    , input(RealInputBox)
    , endProgram([](int code) {
        // std::_Exit runs no destructors or atexit handlers and may leave stdio buffers unwritten,
        // so the database is closed and both streams are flushed by hand first.
        CloseDatabase();
        std::fflush(stdout);
        std::fflush(stderr);
        // At once: no window is asked, no event loop runs again.
        std::_Exit(code);
    })
    , saveFileName(RealSaveFileDialog)
    , openFileName(RealOpenFileDialog)
    , choosePrinter(RealPrintDialog)
    , previewPrint(RealPrintPreview)
    , openWorkbook(openWithDesktop)
    , openFolder(openWithDesktop)
    , startProgram([](const QString& program) { return QProcess::startDetached(program, {}); })
    , now([] { return QDateTime::currentDateTime(); })
    , windowStateFile(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
                          .filePath(QStringLiteral("Veltrane/windows.ini")))
{
}

OutsideWorld& outsideWorld()
{
    // Built on the first call, which is also when the path of the settings file is worked out.
    static OutsideWorld world;
    return world;
}
