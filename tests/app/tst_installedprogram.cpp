// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// The program and the tool as a user has them after an install: the build installed into a
// prefix of the test's own, run with a data folder ($XDG_DATA_HOME) of the test's own.
class TestInstalledProgram : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Ends in "usr", so m_dir itself is the root of a small file system tree.
    // softwareCentresAndChangelogNameThisRelease() relies on that when it hands m_dir.path() to
    // the tree validator.
    QString m_prefix;
    // Only a path: initTestCase() sets it without making the folder, because
    // programKeepsItsFilesInTheUsersDataFolder() must find nothing there when it begins.
    QString m_dataHome;
    QString m_deb; // the package debianPackage() made; empty before, or without dpkg-deb

    // The program's version as `veltrane --version` gives it, the one every other place carries.
    QString version()
    {
        // Starts the installed program on every call, so it needs initTestCase() to have run. Any
        // failure or unexpected text gives an empty string, which callers have to rule out before
        // building an expected value from it.
        bool ok = false;
        const QString out
            = run(m_prefix + QStringLiteral("/bin/veltrane"), { QStringLiteral("--version") }, environment(), &ok);
        // The prefix "veltrane " is 9 characters long, so "veltrane 1.4.0\n" becomes "1.4.0" once
        // the newline is trimmed.
        return ok && out.startsWith(QLatin1String("veltrane ")) ? out.mid(9).trimmed() : QString();
    }
    // The first line of a gzip file, read with zcat.
    static QString firstLineOfGzip(const QString& path)
    {
        bool ok = false;
        const QString text = run(QStringLiteral("zcat"), { path }, QProcessEnvironment::systemEnvironment(), &ok);
        // On failure the whole message from run() is returned instead of a line, so a caller's
        // QCOMPARE prints what went wrong.
        return ok ? text.section(QLatin1Char('\n'), 0, 0) : text;
    }

    // The trailing slash is part of the value: callers append file names directly, and
    // toolSaysWhereTheFilesLive() compares the printed folder with it character by character.
    QString userFolder() const { return m_dataHome + QStringLiteral("/Veltrane/"); }

    QProcessEnvironment environment() const
    {
        // Starts from the caller's environment, so the search path and the rest stay usable, and
        // overrides only what would reach the user's real data or need a display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
        // Qt's offscreen platform lets the graphical program create and paint windows on a machine
        // with no display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }

    // Runs a program to its end; its standard output, or a failure naming what went wrong.
    static QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env, bool* ok)
    {
        // The two output channels stay separate: on success only standard output is returned,
        // which lets tests compare it exactly. Standard error appears only in the failure message.
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        // Gives the child end-of-file on its standard input, so a program that asks a question
        // ends or fails instead of waiting for an answer until the time limit.
        p.closeWriteChannel();
        *ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        // Still running here means the two minutes ran out, and *ok is already false. A program
        // that could not be started is in the NotRunning state and needs no kill.
        if (p.state() != QProcess::NotRunning)
            p.kill();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // The three texts go into a single arg() call, which replaces all the markers in one pass.
        // Chained calls would also substitute a "%2" that happened to occur in the program's own
        // output.
        return *ok ? out
                   : QStringLiteral("%1 failed: %2 %3").arg(program, out, QString::fromUtf8(p.readAllStandardError()));
    }

    // A file that is missing or cannot be opened reads as empty, so the callers' contains() checks
    // fail for it without a separate test of existence.
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // Qt Test calls this once before the other slots and runs none of them if it fails. The others
    // run in the order they are declared, which matters here: m_deb and the untouched data folder
    // are carried from one test to the next.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_prefix = m_dir.filePath(QStringLiteral("usr"));
        m_dataHome = m_dir.filePath(QStringLiteral("home/.local/share"));
        bool ok = false;
        // Installs the existing build tree and compiles nothing. The VELTRANE_ names are macros
        // holding string literals, which is why QStringLiteral can wrap them and join them to a
        // path.
        const QString out = run(
            QStringLiteral(VELTRANE_CMAKE),
            { QStringLiteral("--install"), QStringLiteral(VELTRANE_BUILD_DIR), QStringLiteral("--prefix"), m_prefix },
            QProcessEnvironment::systemEnvironment(), &ok);
        QVERIFY2(ok, qPrintable(out));
    }

    void installPlacesProgramIconsAndDesktopEntry()
    {
        for (const QString& program : { QStringLiteral("veltrane"), QStringLiteral("veltrane-admin") })
            QVERIFY2(QFileInfo(m_prefix + QStringLiteral("/bin/") + program).isExecutable(), qPrintable(program));

        const QByteArray desktop = readAll(m_prefix + QStringLiteral("/share/applications/veltrane.desktop"));
        // The newline in each string pins the end of the entry, so "Exec=veltrane" followed by
        // arguments would not match. The comparison is on raw bytes, so the Chinese name must be
        // stored as UTF-8.
        for (const char* line : { "Exec=veltrane\n", "Icon=veltrane\n", "Name=Veltrane\n",
                                  "Name[zh_CN]=Veltrane 学生成绩管理系统\n", "Categories=Office;Education;\n" })
            QVERIFY2(desktop.contains(line), line);

        // Each size in the folder of its size, so the desktop picks the sharp one.
        for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
            // Both %1 markers take the same number: 48 gives hicolor/48x48/apps/veltrane.png.
            const QString png = m_prefix + QStringLiteral("/share/icons/hicolor/%1x%1/apps/veltrane.png").arg(size);
            // size() is the image's own size, not the folder's name. For a missing or unreadable
            // file it is invalid, so the comparison fails then too.
            QCOMPARE(QImageReader(png).size(), QSize(size, size));
        }
        QVERIFY(readAll(m_prefix + QStringLiteral("/share/icons/hicolor/scalable/apps/veltrane.svg")).contains("<svg"));

        // Nothing a developer needs goes with the program.
        const QStringList bin = QDir(m_prefix + QStringLiteral("/bin")).entryList(QDir::Files);
        // An exact comparison, so one extra file in bin fails it. QDir sorts by name by default,
        // which is the order written here.
        QCOMPARE(bin,
                 QStringList(
                     { QStringLiteral("veltrane"), QStringLiteral("veltrane-admin"), QStringLiteral("veltrane-web") }));
        // The unit names /usr/bin even though this install went to a temporary prefix: the path is
        // expected to be fixed for the packaged layout and not to follow --prefix.
        QVERIFY(readAll(m_prefix + QStringLiteral("/lib/systemd/system/veltrane-web.service"))
                    .contains("ExecStart=/usr/bin/veltrane-web --settings /etc/veltrane/web.ini\n"));
    }

    // cpack -G DEB: the same files under /usr, and a package that names what they need.
    void debianPackage()
    {
        // Skipping leaves m_deb empty, and lintianFindsNoFault() then skips as well.
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
            QSKIP("dpkg-deb is not installed");
        const QString folder = m_dir.filePath(QStringLiteral("package"));
        bool ok = false;
        // -B puts the package and cpack's working files under the test's own folder, so the build
        // tree gets no package and the search below sees none from earlier runs.
        const QString made
            = run(QStringLiteral(VELTRANE_CPACK),
                  { QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                    QStringLiteral(VELTRANE_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), folder },
                  QProcessEnvironment::systemEnvironment(), &ok);
        QVERIFY2(ok, qPrintable(made));
        const QStringList debs = QDir(folder).entryList({ QStringLiteral("veltrane_*.deb") }, QDir::Files);
        // Must come before front(), which is undefined on an empty list; a failed QCOMPARE returns
        // from the test.
        QCOMPARE(debs.size(), 1);
        const QString deb = QDir(folder).filePath(debs.front());
        // Kept before the checks that follow, so lintianFindsNoFault() can still examine the
        // package when one of them fails.
        m_deb = deb;
        // The package carries the program's one version, in its name too.
        QVERIFY(!version().isEmpty());
        // For version 1.4.0 the name must be veltrane_1.4.0_amd64.deb; a package built for another
        // architecture fails here.
        QCOMPARE(debs.front(), QStringLiteral("veltrane_%1_amd64.deb").arg(version()));

        const QString fields = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-I"), deb },
                                   QProcessEnvironment::systemEnvironment(), &ok);
        QVERIFY2(ok, qPrintable(fields));
        // Each entry is a regular expression. dpkg-deb indents the control fields by one space,
        // hence the leading blank, and "." does not cross a newline, so a dependency must stand on
        // the Depends line itself. The version is escaped because "." and "+" have a meaning in a
        // pattern.
        for (const QString& field :
             { QStringLiteral(" Package: veltrane\n"), QStringLiteral(" Maintainer: .+\n"),
               QStringLiteral(" Depends: .*qt6-qpa-plugins"), QStringLiteral(" Depends: .*libqt6widgets6 \\(>= "),
               QStringLiteral(" Depends: .*libsqlite3-0 \\(>= "),
               QStringLiteral(" Version: ") + QRegularExpression::escape(version()) + QLatin1Char('\n') })
            QVERIFY2(QRegularExpression(field).match(fields).hasMatch(),
                     qPrintable(field + QLatin1Char('\n') + fields));

        const QString listing = run(QStringLiteral("dpkg-deb"), { QStringLiteral("-c"), deb },
                                    QProcessEnvironment::systemEnvironment(), &ok);
        QVERIFY2(ok, qPrintable(listing));
        QStringList files;
        for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // The listing is in tar's long form with the path as the last column, so the text
            // after the last space is the path. This holds as long as no packaged path contains a
            // space.
            const QString path = line.section(QLatin1Char(' '), -1);
            if (!path.endsWith(QLatin1Char('/')))
                files << path;
        }
        files.sort();
        // The complete list of packaged files: whatever is added to or dropped from the install
        // must be changed here too. The PNG icons are appended below, one for each size.
        QStringList expected { QStringLiteral("./usr/bin/veltrane"),
                               QStringLiteral("./usr/bin/veltrane-admin"),
                               QStringLiteral("./usr/bin/veltrane-web"),
                               QStringLiteral("./usr/lib/systemd/system/veltrane-web.service"),
                               QStringLiteral("./usr/share/applications/veltrane.desktop"),
                               QStringLiteral("./usr/share/bash-completion/completions/veltrane-admin"),
                               QStringLiteral("./usr/share/doc/veltrane/README.md"),
                               QStringLiteral("./usr/share/doc/veltrane/changelog.gz"),
                               QStringLiteral("./usr/share/doc/veltrane/copyright"),
                               QStringLiteral("./usr/share/doc/veltrane/docs/licences.md"),
                               QStringLiteral("./usr/share/doc/veltrane/docs/server.md"),
                               QStringLiteral("./usr/share/doc/veltrane/docs/user.md"),
                               QStringLiteral("./usr/share/doc/veltrane/web-role.sql"),
                               QStringLiteral("./usr/share/icons/hicolor/scalable/apps/veltrane.svg"),
                               QStringLiteral("./usr/share/man/man1/veltrane-admin.1.gz"),
                               QStringLiteral("./usr/share/man/man1/veltrane-web.1.gz"),
                               QStringLiteral("./usr/share/man/man1/veltrane.1.gz"),
                               QStringLiteral("./usr/share/metainfo/") + QStringLiteral(VELTRANE_METAINFO_NAME),
                               QStringLiteral("./usr/share/veltrane/installed") };
        for (const int size : { 16, 24, 32, 48, 64, 128, 256 })
            expected << QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/veltrane.png").arg(size);
        // Both lists are sorted the same way, so the order inside the archive does not matter.
        expected.sort();
        QCOMPARE(files, expected);
    }

    // Debian's own check of the package finds no error and no warning; what it still notes
    // (hardening of the build, a section the strip leaves) is in packaging/lintian.md.
    void lintianFindsNoFault()
    {
        if (m_deb.isEmpty())
            QSKIP("no package was made (dpkg-deb is not installed)");
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is not installed");
        // Started directly and not through run(), which drops standard error on success; here both
        // streams are searched for findings.
        QProcess p;
        p.start(QStringLiteral("lintian"), { m_deb });
        QVERIFY(p.waitForFinished(120000));
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        // With MultilineOption "^" matches at each line's start, so an "E: " or "W: " line
        // anywhere is caught, while lines with other letters pass.
        QVERIFY2(
            !QRegularExpression(QStringLiteral("^[EW]: "), QRegularExpression::MultilineOption).match(said).hasMatch(),
            qPrintable(said));
        QVERIFY2(p.exitCode() == 0, qPrintable(said));
    }

    // The software centres' entry is valid, with the menu entry it launches, a Chinese summary, a
    // screenshot and the newest release of CHANGELOG.md; the package's changelog starts with the
    // program's version.
    void softwareCentresAndChangelogNameThisRelease()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty())
            QSKIP("appstreamcli is not installed");
        bool ok = false;
        // validate-tree expects a root with usr/ below it, which is why it gets m_dir and not
        // m_prefix. --no-net keeps the result independent of a network connection.
        const QString validated = run(QStringLiteral("appstreamcli"),
                                      { QStringLiteral("validate-tree"), QStringLiteral("--no-net"), m_dir.path() },
                                      QProcessEnvironment::systemEnvironment(), &ok);
        QVERIFY2(ok, qPrintable(validated));
        const QByteArray entry
            = readAll(m_prefix + QStringLiteral("/share/metainfo/") + QStringLiteral(VELTRANE_METAINFO_NAME));
        for (const char* part : { "<summary xml:lang=\"zh-CN\">", "<screenshot type=\"default\">",
                                  "<launchable type=\"desktop-id\">veltrane.desktop</launchable>" })
            QVERIFY2(entry.contains(part), part);
        const QString changes = QString::fromUtf8(readAll(QStringLiteral(VELTRANE_SOURCE_DIR "/CHANGELOG.md")));
        // match() stops at the first hit, so the newest release has to be the topmost "## "
        // heading. "## 1.4.0 " followed by more text captures "1.4.0".
        const QRegularExpressionMatch newest
            = QRegularExpression(QStringLiteral("^## (\\S+) "), QRegularExpression::MultilineOption).match(changes);
        QVERIFY(newest.hasMatch());
        // Again the first hit counts, so the entry must list its newest release first.
        const QRegularExpressionMatch released
            = QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\"")).match(QString::fromUtf8(entry));
        QCOMPARE(released.captured(1), newest.captured(1));
        QCOMPARE(firstLineOfGzip(m_prefix + QStringLiteral("/share/doc/veltrane/changelog.gz")),
                 QStringLiteral("veltrane (%1) unstable; urgency=medium").arg(version()));
    }

    // Both programs give the one version; the tool's man page and its bash completion know every
    // verb and option its help lists, and the program's man page its options.
    void versionsManPagesAndCompletionAgree()
    {
        bool ok = false;
        const QString tool = run(m_prefix + QStringLiteral("/bin/veltrane-admin"), { QStringLiteral("--version") },
                                 environment(), &ok);
        QVERIFY2(ok, qPrintable(tool));
        QCOMPARE(tool, QStringLiteral("veltrane-admin %1\n").arg(version()));
        // Accepts "1.4.0" and also a longer form such as "1.4.0+12.gab12cd3": a "+" or "~", a
        // number, then ".g" and hexadecimal digits. An empty version() fails here as well.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+\\.[0-9]+([+~][0-9]+\\.g[0-9a-f]+)?$"))
                    .match(version())
                    .hasMatch());

        // --help makes the data folder it names: another than the one a later test starts without.
        QProcessEnvironment elsewhere = environment();
        elsewhere.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("elsewhere")));
        const QString help
            = run(m_prefix + QStringLiteral("/bin/veltrane-admin"), { QStringLiteral("--help") }, elsewhere, &ok);
        QVERIFY2(ok, qPrintable(help));
        QSet<QString> verbs;
        QSet<QString> options;
        // Reads the tool's own help as the reference: lines indented by two spaces that begin with
        // the tool's name. Group 1 is the first word after the name, group 2 the rest of the line.
        const QRegularExpression synopsis(QStringLiteral("^  veltrane-admin (\\S+)(.*)$"),
                                          QRegularExpression::MultilineOption);
        for (auto m = synopsis.globalMatch(help); m.hasNext();) {
            const QRegularExpressionMatch line = m.next();
            // A line whose first word is an option, such as "--help", names no verb.
            if (!line.captured(1).startsWith(QLatin1Char('-')))
                verbs << line.captured(1);
            // The lookbehind refuses a hyphen that follows a word character or another hyphen, so
            // "-o" is not found inside "--only". "[--password-file FILE]" yields
            // "--password-file".
            for (auto o
                 = QRegularExpression(QStringLiteral("(?<![\\w-])(--[a-z-]+|-o)\\b")).globalMatch(line.captured(2));
                 o.hasNext();)
                options << o.next().captured(1);
        }
        // Guards the loops below: if the help changed its layout and the patterns matched little
        // or nothing, those loops would pass without checking anything.
        QVERIFY2(verbs.size() >= 11 && options.contains(QStringLiteral("--password-file")), qPrintable(help));

        // The pages' text with roff's hyphens as they print.
        const QString page
            = QString::fromUtf8(readAll(QStringLiteral(VELTRANE_SOURCE_DIR "/packaging/man/veltrane-admin.1")))
                  .replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QString completion = QString::fromUtf8(
            readAll(m_prefix + QStringLiteral("/share/bash-completion/completions/veltrane-admin")));
        const QRegularExpressionMatch listed
            = QRegularExpression(QStringLiteral("local verbs=\"([^\"]+)\"")).match(completion);
        const QStringList completed = listed.captured(1).split(QLatin1Char(' '));
        // Compared as sets, so order is free but the match goes both ways: a verb known only to
        // the completion fails too. If the "local verbs" line is not found, the list holds one
        // empty string and differs from the verbs.
        QCOMPARE(QSet<QString>(completed.begin(), completed.end()), verbs);
        // A verb must open a line of the page in bold, as ".B demo" or ".BI demo"; a mention in
        // running text is not enough.
        for (const QString& verb : verbs)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.BI? %1\\b").arg(verb), QRegularExpression::MultilineOption)
                         .match(page)
                         .hasMatch(),
                     qPrintable(verb));
        for (const QString& option : options) {
            QVERIFY2(page.contains(option), qPrintable(option));
            QVERIFY2(completion.contains(option), qPrintable(option));
        }
        const QString program
            = QString::fromUtf8(readAll(QStringLiteral(VELTRANE_SOURCE_DIR "/packaging/man/veltrane.1")))
                  .replace(QStringLiteral("\\-"), QStringLiteral("-"));
        // These options are written out by hand, not read from the program's help, so a new one
        // has to be added here.
        for (const char* option : { "--database", "-d", "--version", "--help" })
            QVERIFY2(program.contains(QLatin1String(option)), option);
        // The web service's page names every option its help does.
        const QString web
            = QString::fromUtf8(readAll(QStringLiteral(VELTRANE_SOURCE_DIR "/packaging/man/veltrane-web.1")))
                  .replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QString webHelp
            = run(m_prefix + QStringLiteral("/bin/veltrane-web"), { QStringLiteral("--help") }, environment(), &ok);
        QVERIFY2(ok, qPrintable(webHelp));
        for (auto o = QRegularExpression(QStringLiteral("--[a-z]+")).globalMatch(webHelp); o.hasNext();) {
            const QString option = o.next().captured(0);
            QVERIFY2(web.contains(option), qPrintable(option));
        }
    }

    void programKeepsItsFilesInTheUsersDataFolder()
    {
        // As docs/user.md tells a user of the package: a demo school where the program looks, in a
        // folder that does not exist yet.
        QVERIFY(!QFileInfo::exists(userFolder()));
        bool ok = false;
        // userFolder() does not exist at this point, so the demo command has to create the folder
        // as well as the database.
        const QString demo
            = run(m_prefix + QStringLiteral("/bin/veltrane-admin"),
                  { QStringLiteral("demo"), userFolder() + QStringLiteral("Data.mdb") }, environment(), &ok);
        QVERIFY2(ok, qPrintable(demo));

        QProcessEnvironment env = environment();
        // run() waits for the program to end, so the program must close by itself once shown; a
        // window left open would reach the time limit and count as a failure.
        env.insert(QStringLiteral("VELTRANE_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        const QString out = run(m_prefix + QStringLiteral("/bin/veltrane"), {}, env, &ok);
        QVERIFY2(ok, qPrintable(out));
        // It found the database without asking, painted its login window and wrote its settings.
        QVERIFY2(QRegularExpression(QStringLiteral("^VELTRANE_SHOWN [0-9]+$"), QRegularExpression::MultilineOption)
                     .match(out)
                     .hasMatch(),
                 qPrintable(out));
        QVERIFY(readAll(userFolder() + QStringLiteral("UserDefault.ini")).contains("UserName=admin"));
        // Still only the three installed programs: neither the demo nor the start of the program
        // left a file beside the binaries.
        QCOMPARE(QDir(m_prefix + QStringLiteral("/bin")).entryList(QDir::Files).size(), 3);
    }

    void toolSaysWhereTheFilesLive()
    {
        bool ok = false;
        const QString installed
            = run(m_prefix + QStringLiteral("/bin/veltrane-admin"), { QStringLiteral("--help") }, environment(), &ok);
        QVERIFY2(ok, qPrintable(installed));
        // The label uses a full-width colon, and the newline right after the folder makes this a
        // match of the whole path, not just its beginning.
        QVERIFY2(installed.contains(QStringLiteral("UserDefault.ini：") + userFolder() + QLatin1Char('\n')),
                 qPrintable(installed));
        QVERIFY(installed.contains(QStringLiteral("安装的程序")));

        // The tool in the build folder keeps them beside itself.
        const QString built = run(QStringLiteral(VELTRANE_ADMIN), { QStringLiteral("--help") }, environment(), &ok);
        QVERIFY2(ok, qPrintable(built));
        // absolutePath() has no slash at the end, while the tool prints its folder with one.
        const QString buildBin = QFileInfo(QStringLiteral(VELTRANE_ADMIN)).absolutePath() + QLatin1Char('/');
        // The build's tool got the same XDG_DATA_HOME as the installed one, so this also shows
        // that it does not follow that variable.
        QVERIFY2(built.contains(QStringLiteral("UserDefault.ini：") + buildBin + QLatin1Char('\n')), qPrintable(built));
    }
};

// The test itself needs only a core application; windows appear solely in the programs it starts.
// The .moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "tst_installedprogram.moc"
