// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-web: the teachers' and parents' pages of a school's database, beside the office's
// program (docs/server.md).
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "web/Site.h"
#include "web/WebSettings.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <pthread.h>

int main(int argc, char** argv)
{
    // PDFs are painted offscreen: the service needs no display.
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    char* appArgv[] = { argv[0], platform, offscreen, nullptr };
    int appArgc = 3;
    QGuiApplication app(appArgc, appArgv);
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QString problem;
    bool help = false;
    const WebSettings settings = WebSettings::FromArguments(args, &problem, &help);
    if (help) {
        std::fputs(qUtf8Printable(WebSettings::Usage()), stdout);
        return 0;
    }
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "veltrane-web: %s\n%s", qUtf8Printable(problem), qUtf8Printable(WebSettings::Usage()));
        return 2;
    }
    // A database that cannot be opened is said at once, not at the first page.
    try {
        Database check(settings.database);
        check.Connect();
    } catch (const DbError& e) {
        std::fprintf(stderr, "veltrane-web: 无法打开数据库 %s：%s\n", qUtf8Printable(settings.database.displayText()),
                     qUtf8Printable(DescribeDbError(e)));
        return 1;
    }
    // The signals that end the service are taken by this thread alone, the threads started
    // below inheriting the mask.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);

    SiteOptions options;
    options.database = settings.database;
    options.idleSeconds = settings.idleMinutes * 60;
    options.hashesAtOnce = settings.hashesAtOnce;
    Site site(options);
    HttpServer server(site, settings.server);
    try {
        server.start();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrane-web: 无法在 %s:%u 上监听：%s\n",
                     qUtf8Printable(settings.server.address.toString()), unsigned(settings.server.port), e.what());
        return 1;
    }
    std::printf("veltrane-web: listening on %s:%u%s\n", qUtf8Printable(settings.server.address.toString()),
                unsigned(server.port()), settings.server.certificateFile.isEmpty() ? "" : " (TLS)");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&ending, &signal);
    server.stop();
    return 0;
}
