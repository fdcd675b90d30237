// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Runs the settings functions against a throwaway program folder and checks both what they return
// and the bytes they leave in the ini file. Before each test init() makes a new temporary
// directory and points the program folder at it, so ini() names a file that does not exist until
// the test or WriteSetting() creates it. The cases cover where the folder lies, when a default is
// stored, and how values and unrelated lines come through a write.
class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    QString ini() const { return m_dir->filePath(QStringLiteral("UserDefault.ini")); }
    // A file that cannot be opened gives the same empty array as an empty file, so absence is
    // tested with QFile::exists() instead.
    QByteArray iniBytes() const
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeIni(const QByteArray& bytes) const
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        SetProgramFolderForTesting(m_dir->path());
    }
    void cleanup()
    {
        // The path is cleared before the directory is deleted, so the program folder does not go
        // on naming a directory that is gone.
        SetProgramFolderForTesting({});
        delete m_dir;
    }

    void programFolderEndsWithOneSeparator_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary") << "/opt/veltrane"
                                  << "/opt/veltrane/";
        QTest::newRow("already ends with one") << "/opt/veltrane/"
                                               << "/opt/veltrane/";
        // The root is itself a separator: adding one without looking would give "//".
        QTest::newRow("root") << "/"
                              << "/";
    }
    void programFolderEndsWithOneSeparator()
    {
        QFETCH(QString, folder);
        QFETCH(QString, expected);
        SetProgramFolderForTesting(folder);
        QCOMPARE(ProgramFolder(), QDir::toNativeSeparators(expected));
    }

    // The build installs a marker that an installed program finds from its bin folder; the
    // settings then live in the user's data folder, made on first use, not beside the program.
    void dataFolderFollowsTheInstall_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("build folder or a folder of its own") << false;
    }
    void dataFolderFollowsTheInstall()
    {
        QFETCH(bool, installed);
        const QString bin = m_dir->filePath(QStringLiteral("usr/bin"));
        QVERIFY(QDir().mkpath(bin));
        if (installed) {
            const QString marker = QDir(bin).absoluteFilePath(QStringLiteral(VELTRANE_INSTALLED_MARKER));
            // Opening a file for writing creates no folders, so the marker's parent is made first.
            // The marker stays empty: its presence alone decides.
            QVERIFY(QDir().mkpath(QFileInfo(marker).absolutePath()));
            QFile f(marker);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QByteArray dataHome = QFile::encodeName(m_dir->filePath(QStringLiteral("home/.local/share")));
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing. The isNull() test at the end relies on this to restore either state.
        const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome);
        SetProgramFolderForTesting(bin);

        const QString expected = installed ? QFile::decodeName(dataHome) + QStringLiteral("/Veltrane/") : bin + '/';
        QCOMPARE(RunsInstalled(), installed);
        QCOMPARE(DataFolder(), QDir::toNativeSeparators(expected));
        // Nothing in the test creates the expected data folder, so this write has to make it,
        // missing parents included.
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("Teacher"));
        QVERIFY(QFile::exists(expected + QStringLiteral("UserDefault.ini")));
        QCOMPARE(QFile::exists(bin + QStringLiteral("/UserDefault.ini")), !installed);

        if (oldDataHome.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", oldDataHome);
    }

    void firstStartWritesTheDefault()
    {
        QCOMPARE(ReadSetting(QStringLiteral("UserName"), QStringLiteral("admin")), QStringLiteral("admin"));
        // A new file gets its section header and plain "\n" line ends. Reading with a default is
        // enough to create it.
        QCOMPARE(iniBytes(), QByteArray("[UserDefault]\nUserName=admin\n"));
        // The stored value wins over the default afterwards.
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("Teacher"));
        QCOMPARE(ReadSetting(QStringLiteral("UserName"), QStringLiteral("admin")), QStringLiteral("Teacher"));
    }

    void readWithoutDefaultWritesNothing()
    {
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), QString());
        QVERIFY(!QFile::exists(ini()));
    }

    void otherFileIgnoresTheDefault()
    {
        const QString other = m_dir->filePath(QStringLiteral("other.ini"));
        // With a file named explicitly, the default is neither returned nor stored.
        QCOMPARE(ReadSetting(QStringLiteral("UserName"), QStringLiteral("admin"), other), QString());
        QVERIFY(!QFile::exists(other));
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("x"), other);
        QCOMPARE(ReadSetting(QStringLiteral("UserName"), {}, other), QStringLiteral("x"));
        QVERIFY(!QFile::exists(ini()));
    }

    void longValueIsCutTo78Characters()
    {
        // "D:\" is 3 characters and 97 follow, so the path has 100. The first 78 are kept and the
        // last 22 are lost.
        const QString path = QStringLiteral("D:\\") + QString(97, QLatin1Char('a'));
        QCOMPARE(path.size(), 100);
        WriteSetting(QStringLiteral("DataBaseFilePath"), path);
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), path.left(78));
    }

    void chineseValueRoundTrips()
    {
        const QString v = QStringLiteral("\\\\服务器\\学校资料\\成绩 数据.mdb");
        WriteSetting(QStringLiteral("DataBaseFilePath"), v);
        QCOMPARE(ReadSetting(QStringLiteral("DataBaseFilePath")), v);
        // The round trip alone would pass with any lossless encoding; this pins the bytes in the
        // file to UTF-8.
        QVERIFY(iniBytes().contains(v.toUtf8()));
    }

    void writeKeepsOtherLines()
    {
        // Section and key are matched without regard to case, so "username = old" under
        // [userdefault] is the line replaced, in the caller's spelling and without the spaces. The
        // same key under [Other] stays. A key not yet there goes to the end of the section, and
        // the "\r\n" line ends are kept.
        writeIni("; kept comment\r\n[Other]\r\nUserName=elsewhere\r\n\r\n[userdefault]\r\nusername = old\r\nX=1\r\n");
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("new"));
        WriteSetting(QStringLiteral("DataBaseFilePath"), QStringLiteral("/data/Data.mdb"));
        QCOMPARE(iniBytes(),
                 QByteArray("; kept comment\r\n[Other]\r\nUserName=elsewhere\r\n\r\n[userdefault]\r\n"
                            "UserName=new\r\nX=1\r\nDataBaseFilePath=/data/Data.mdb\r\n"));
        QCOMPARE(ReadSetting(QStringLiteral("USERNAME")), QStringLiteral("new"));
        QCOMPARE(ReadSetting(QStringLiteral("X")), QStringLiteral("1"));
    }

    void valueWithLineBreakStaysOneLine()
    {
        // The line break is stored as a space. Kept as it is, it would put "b=c" on a line of its
        // own, and reading "b" would find a value.
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("a\nb=c"));
        WriteSetting(QStringLiteral("Other"), QStringLiteral("y"));
        QCOMPARE(ReadSetting(QStringLiteral("UserName")), QStringLiteral("a b=c"));
        QCOMPARE(ReadSetting(QStringLiteral("b")), QString());
    }

    void unreadableFileReadsAsEmpty()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("UserDefault.ini"))); // a folder, not a file
        QCOMPARE(ReadSetting(QStringLiteral("UserName")), QString());
        WriteSetting(QStringLiteral("UserName"), QStringLiteral("x")); // silently not remembered
        // The default still comes back when it cannot be stored.
        QCOMPARE(ReadSetting(QStringLiteral("UserName"), QStringLiteral("admin")), QStringLiteral("admin"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
