// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A run of a program on a full disk: inside a mount namespace of its own (unshare, with the
// user's id mapped to root there, so no privileges are needed), a small tmpfs lies over
// `folder`, filled up but for `freeKb`; the program runs with it and what is left in the folder
// afterwards is listed. Nothing of it outlives the run: the namespace and its tmpfs end with the
// program. Where the kernel allows no such namespace (available() false) a test says so and skips.
struct SmallDiskRun
{
    bool available = false;
    int code = -1;
    QString out;
    QString err;
    QStringList left; // the files in the folder after the run
};

inline SmallDiskRun RunOnSmallDisk(const QString& folder, int freeKb, const QString& program, const QStringList& args)
{
    // The folder gets 1 MiB, all but freeKb of it taken by a filler that the listing leaves out.
    static const char* const script = R"SH(
dir=$1; free=$2; shift 2
mount -t tmpfs -o size=1024k tmpfs "$dir" || exit 97
head -c $(( (1024 - free) * 1024 )) /dev/zero > "$dir/.filler" 2>/dev/null
echo @@mounted@@
"$@"
code=$?
echo @@left@@
ls -A "$dir" | grep -v '^\.filler$'
exit $code
)SH";
    SmallDiskRun run;
    QProcess p;
    p.start(QStringLiteral("unshare"),
            QStringList { QStringLiteral("--mount"), QStringLiteral("--map-root-user"), QStringLiteral("sh"),
                          QStringLiteral("-c"), QString::fromLatin1(script), QStringLiteral("sh"), folder,
                          QString::number(freeKb), program }
                + args);
    if (!p.waitForStarted() || !p.waitForFinished(120000))
        return run;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    run.available = out.contains(QStringLiteral("@@mounted@@\n"));
    if (!run.available)
        return run;
    run.code = p.exitCode();
    const QString afterMount = out.section(QStringLiteral("@@mounted@@\n"), 1);
    run.out = afterMount.section(QStringLiteral("@@left@@\n"), 0, 0);
    run.left = afterMount.section(QStringLiteral("@@left@@\n"), 1).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}
