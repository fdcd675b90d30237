// SPDX-License-Identifier: GPL-3.0-or-later
// The program's one version: the rule that turns what git says into it (cmake/VeltraneVersion.cmake),
// its order as Debian compares package versions, and the build carrying what the rule gave.

#include "core/base/Version.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Runs the rule in cmake's script mode, with git's answers passed in as definitions so that no
// repository or tag is needed. The -D arguments have to stand before -P, or the script does not
// see them.
QString versionFor(const QString& describe, const QString& count, const QString& hash)
{
    QProcess p;
    p.start(QStringLiteral(VELTRANE_CMAKE),
            { QStringLiteral("-DVELTRANE_DESCRIBE=") + describe, QStringLiteral("-DVELTRANE_COUNT=") + count,
              QStringLiteral("-DVELTRANE_HASH=") + hash, QStringLiteral("-DVELTRANE_FALLBACK=1.0.0"),
              QStringLiteral("-P"), QStringLiteral(VELTRANE_SOURCE_DIR "/cmake/VeltraneVersion.cmake") });
    // A cmake that does not start, runs longer than a minute or exits with an error gives a text
    // that equals no expected version, so the comparison in fromWhatGitSays shows cmake's own
    // message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("cmake failed: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

// Two tests run the rule afresh through versionFor and so need cmake at test time. The last one
// asks the linked ProgramVersion instead, so it can fail while the rule itself is right.
class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    void fromWhatGitSays_data()
    {
        QTest::addColumn<QString>("describe");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<QString>("version");
        // No commits since the tag: the version is the tag without its v, and the count of 240
        // plays no part.
        QTest::newRow("on the tag") << "v1.2.0-0-g1a2b3c4"
                                    << "240"
                                    << "1a2b3c4"
                                    << "1.2.0";
        // The 5 comes from the describe text, commits since the tag, and not from the count of
        // 245.
        QTest::newRow("after the tag") << "v1.2.0-5-g1a2b3c4"
                                       << "245"
                                       << "1a2b3c4"
                                       << "1.2.0+5.g1a2b3c4";
        // Without a tag the fallback 1.0.0 is the base and the count follows a tilde, which Debian
        // sorts before the bare 1.0.0.
        QTest::newRow("no tag yet") << ""
                                    << "37"
                                    << "1a2b3c4"
                                    << "1.0.0~37.g1a2b3c4";
        // A tag needs three numbers to be used, so v1.2 gives the same result as no tag.
        QTest::newRow("two-part tag") << "v1.2-3-g1a2b3c4"
                                      << "37"
                                      << "1a2b3c4"
                                      << "1.0.0~37.g1a2b3c4";
        QTest::newRow("no git") << ""
                                << ""
                                << ""
                                << "1.0.0";
    }
    void fromWhatGitSays()
    {
        QFETCH(QString, describe);
        QFETCH(QString, count);
        QFETCH(QString, hash);
        QFETCH(QString, version);
        QCOMPARE(versionFor(describe, count, hash), version);
    }

    // Before a release, the release, after it, the next: the order a package manager upgrades in.
    void debianOrdersThemAsReleases()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dpkg")).isEmpty())
            QSKIP("dpkg is not installed");
        const QStringList order {
            versionFor({}, QStringLiteral("37"), QStringLiteral("1a2b3c4")),
            versionFor(QStringLiteral("v1.0.0-0-g1a2b3c4"), QStringLiteral("40"), QStringLiteral("1a2b3c4")),
            versionFor(QStringLiteral("v1.0.0-5-g9f8e7d6"), QStringLiteral("45"), QStringLiteral("9f8e7d6")),
            versionFor(QStringLiteral("v1.0.1-0-g0a0b0c0"), QStringLiteral("46"), QStringLiteral("0a0b0c0"))
        };
        // dpkg exits with 0 when the relation holds. Comparing neighbours is enough:
        // 1.0.0~37.g1a2b3c4, 1.0.0, 1.0.0+5.g9f8e7d6, 1.0.1.
        for (int i = 0; i + 1 < order.size(); ++i)
            QCOMPARE(QProcess::execute(
                         QStringLiteral("dpkg"),
                         { QStringLiteral("--compare-versions"), order[i], QStringLiteral("lt"), order[i + 1] }),
                     0);
    }

    void theBuildCarriesItsVersion()
    {
        QFile text(QStringLiteral(VELTRANE_VERSION_FILE));
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(ProgramVersion(), QString::fromUtf8(text.readAll()).trimmed());
    }
};

QTEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
