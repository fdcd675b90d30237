// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Exercises AtomicFile on real files in a temporary folder, judging it by the bytes at the target
// and by the names left beside it. The usual path is open(), which creates a temporary next to the
// target, then write(), then commit(), which puts the new contents in place; a writer that is
// dropped or fails leaves the target as it was. Devices are written directly instead. The later
// tests look at temporaries left by killed writers, where LockHolder plays a writer in another
// process, because a held lock is what marks a temporary as in use.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// stat() follows links and looks at what the name leads to now, so a regular file renamed over the
// device would give false. So does a name that is not there.
bool isCharacterDevice(const char* path)
{
    struct stat st
    {
    };
    return ::stat(path, &st) == 0 && S_ISCHR(st.st_mode);
}

// Another process that holds a temporary's lock as its writer does, until it is killed.
class LockHolder
{
public:
    explicit LockHolder(const QString& path)
    {
        // flock runs sleep as a child. With --close the child does not inherit the locked
        // descriptor, so the lock belongs to the flock process alone and goes when that is killed.
        // Without it the surviving sleep would hold the lock on.
        m_process.start(QStringLiteral("flock"),
                        { QStringLiteral("--exclusive"), QStringLiteral("--close"), path, QStringLiteral("sleep"),
                          QStringLiteral("60") });
        QVERIFY(m_process.waitForStarted());
        // flock takes the lock before it starts sleep.
        QTRY_VERIFY(QFile::exists(QStringLiteral("/proc/%1/task").arg(m_process.processId())));
        // The /proc entry only shows that the process exists; the pause gives it time to open and
        // lock the file.
        QTest::qWait(200);
    }
    ~LockHolder() { kill(); }
    void kill()
    {
        // The destructor calls this again after a test has already killed the holder, so a second
        // call must do nothing.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill(); // SIGKILL, as a crash or kill -9: nothing of the writer cleans up
        // After this wait the process is gone and its lock with it, so the caller can rely on the
        // file being unlocked.
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

class TestAtomicFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Hidden and system entries are listed too, so a leftover cannot escape the comparisons by its
    // name or kind.
    QStringList folder() const
    {
        return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private slots:
    // The folder is a member and lasts for the whole run, so each test starts by removing the
    // files of the one before.
    void init()
    {
        for (const QString& name : folder())
            QFile::remove(path(name));
    }

    void aCommittedFileIsWholeAndAloneInItsFolder_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::newRow("a new file") << false;
        QTest::newRow("a file replaced") << true;
    }

    void aCommittedFileIsWholeAndAloneInItsFolder()
    {
        QFETCH(bool, existed);
        const QString target = path(QStringLiteral("成绩.csv"));
        if (existed)
            writeFile(target, "old");
        AtomicFile file(target);
        QVERIFY(file.open());
        // The temporary has to be in the target's own folder because a rename replaces a file in
        // one step only within one file system.
        QVERIFY(QFileInfo(file.temporaryPath()).absolutePath() == QFileInfo(target).absolutePath());
        QVERIFY(AtomicFile::isTemporaryName(QFileInfo(file.temporaryPath()).fileName()));
        QCOMPARE(file.write("new contents"), qint64(12));
        // Until the commit the target is as it was.
        QCOMPARE(contents(target), existed ? QByteArray("old") : QByteArray());
        QVERIFY2(file.commit(), qPrintable(file.errorText()));
        QCOMPARE(contents(target), QByteArray("new contents"));
        QCOMPARE(folder(), QStringList { QStringLiteral("成绩.csv") });
    }

    void whatIsNotCommittedLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QString>("how");
        // Two starting states times three ways to fail give six rows.
        for (const bool existed : { false, true }) {
            const char* what = existed ? "over a file" : "no file";
            QTest::addRow("dropped, %s", what) << existed << QStringLiteral("dropped");
            QTest::addRow("refused by its check, %s", what) << existed << QStringLiteral("check");
            QTest::addRow("a library failed, %s", what) << existed << QStringLiteral("library");
        }
    }

    void whatIsNotCommittedLeavesTheTargetAsItWas()
    {
        QFETCH(bool, existed);
        QFETCH(QString, how);
        const QString target = path(QStringLiteral("slips.pdf"));
        if (existed)
            writeFile(target, "old");
        {
            // The inner scope ends the writer's life before the folder is looked at, since its
            // destructor does the tidying. In the "dropped" case nothing else happens to it.
            AtomicFile file(target);
            QVERIFY(file.open());
            file.write("half a file");
            if (how == QLatin1String("check")) {
                // The check returns a text: one that is not empty refuses the commit and becomes
                // errorText() unchanged.
                QVERIFY(!file.commit([](const QString&) { return QStringLiteral("不是 PDF"); }));
                QCOMPARE(file.errorText(), QStringLiteral("不是 PDF"));
            } else if (how == QLatin1String("library")) {
                // failWith() is for an error met outside write(). It returns a message that
                // includes the library's own text, and a later commit() is refused.
                const QString error = file.failWith(QStringLiteral("Zip generic error"));
                QVERIFY2(error.contains(QStringLiteral("Zip generic error")), qPrintable(error));
                QVERIFY(!file.commit());
            }
        }
        QCOMPARE(folder(), existed ? QStringList { QStringLiteral("slips.pdf") } : QStringList());
        if (existed)
            QCOMPARE(contents(target), QByteArray("old"));
    }

    void keepRefusesANameTakenMeanwhile()
    {
        const QString target = path(QStringLiteral("copy.mdb"));
        AtomicFile file(target, AtomicFile::Existing::Keep);
        QVERIFY(file.open());
        file.write("the copy");
        // The name is free at open() and taken only now, so it is the commit that must notice.
        // Under Keep it refuses and also removes its own temporary.
        writeFile(target, "someone else's");
        QVERIFY(!file.commit());
        QVERIFY2(file.errorText().contains(QStringLiteral("文件已经存在")), qPrintable(file.errorText()));
        QCOMPARE(contents(target), QByteArray("someone else's"));
        QCOMPARE(folder(), QStringList { QStringLiteral("copy.mdb") });
    }

    void aDeviceIsWrittenAsItIs()
    {
        // Never a temporary renamed over a device: /dev/full stays the device and says the disk is full.
        {
            AtomicFile full(QStringLiteral("/dev/full"));
            QVERIFY(full.open());
            // /dev/full answers each write with "no space left". The error must show on the write
            // itself, and commit() must then refuse as well.
            QCOMPARE(full.write("x"), qint64(-1));
            QVERIFY(full.diskFull());
            QVERIFY2(full.errorText().contains(QStringLiteral("磁盘已满")), qPrintable(full.errorText()));
            QVERIFY(!full.commit());
        }
        // A rename over the device would have left a regular file under this name.
        QVERIFY(isCharacterDevice("/dev/full"));
        AtomicFile null(QStringLiteral("/dev/null"));
        QVERIFY(null.open());
        QCOMPARE(null.write("x"), qint64(1));
        QVERIFY2(null.commit(), qPrintable(null.errorText()));
        QVERIFY(isCharacterDevice("/dev/null"));
    }

    void aLinkKeepsPointingAtTheFileReplaced()
    {
        const QString real = path(QStringLiteral("real.csv"));
        const QString link = path(QStringLiteral("link.csv"));
        writeFile(real, "old");
        QVERIFY(QFile::link(real, link));
        // writeWhole() returns the error text, so an empty string means success. The write goes
        // through the link: the link stays and the file it points to gets the new contents.
        QCOMPARE(AtomicFile::writeWhole(link, "new"), QString());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contents(real), QByteArray("new"));
    }

    void onlyTheTemporariesOfGoneWritersAreRemoved()
    {
        // The names follow the pattern of target name, ".part-" and eight characters, with "-new"
        // for a temporary under its first name and "-journal" for a database's side file.
        const QString live = path(QStringLiteral("a.dump.part-live0001"));
        const QString killed = path(QStringLiteral("b.dump.part-killed01"));
        const QString killedEmpty = path(QStringLiteral("c.dump.part-empty001"));
        // Under its first name a temporary may still wait for its writer's lock: a minute.
        const QString freshBirth = path(QStringLiteral("d.dump.part-fresh001-new"));
        const QString oldBirth = path(QStringLiteral("e.dump.part-oldbirth-new"));
        const QString orphanJournal = path(QStringLiteral("f.mdb.part-orphan01-journal"));
        // Only three characters follow ".part-", so this is not a temporary's name and must be
        // left alone.
        const QString someonesFile = path(QStringLiteral("notes.part-txt"));
        for (const QString& p : { live, killed })
            writeFile(p, "a part of a backup");
        writeFile(killed + QStringLiteral("-journal"), "its journal");
        for (const QString& p : { killedEmpty, freshBirth, oldBirth })
            writeFile(p, "");
        // Both times go back 3600 seconds, far past the minute allowed. This is done after the
        // file is written, because writing would set a new time.
        const utimbuf hourAgo { ::time(nullptr) - 3600, ::time(nullptr) - 3600 };
        QCOMPARE(::utime(QFile::encodeName(oldBirth).constData(), &hourAgo), 0);
        writeFile(orphanJournal, "journal");
        writeFile(someonesFile, "not ours");

        // This holder lives to the end of the test, so the lock is still held while removeStale()
        // runs.
        LockHolder liveWriter(live);
        {
            LockHolder killedWriter(killed);
            killedWriter.kill(); // its PID may well be reused: only the lock counts
        }
        const QStringList removed = AtomicFile::removeStale(m_dir.path());
        // Compared as sets, so the order is left open. The killed backup's own journal is not
        // reported here, though the folder list below shows that it went too; the journal without
        // a main file is reported by itself.
        QCOMPARE(QSet<QString>(removed.begin(), removed.end()),
                 QSet<QString>({ killed, killedEmpty, oldBirth, orphanJournal }));
        QCOMPARE(folder(),
                 QStringList({ QStringLiteral("a.dump.part-live0001"), QStringLiteral("d.dump.part-fresh001-new"),
                               QStringLiteral("notes.part-txt") }));
        QVERIFY(AtomicFile::describeRemoved(removed).contains(killed));
    }

    void openingATargetRemovesWhatItsKilledWritersLeft()
    {
        const QString target = path(QStringLiteral("report.xlsx"));
        const QString left = target + QStringLiteral(".part-abcdefgh");
        const QString otherTarget = path(QStringLiteral("other.xlsx.part-abcdefgh"));
        writeFile(left, "half a workbook");
        writeFile(otherTarget, "half another");
        AtomicFile file(target);
        // Opening clears only leftovers whose name begins with this target's full name; the one
        // belonging to other.xlsx stays.
        QVERIFY(file.open());
        QCOMPARE(file.removedStale(), QStringList { left });
        QVERIFY(QFile::exists(otherTarget));
        // The pattern limits which targets' leftovers are considered. None belongs to a PDF, so
        // nothing goes, although the one of other.xlsx is still there for the next call.
        QVERIFY(AtomicFile::removeStale(m_dir.path(), QStringLiteral("*.pdf")).isEmpty());
        QCOMPARE(AtomicFile::removeStaleOf(path(QStringLiteral("other.xlsx"))), QStringList { otherTarget });
    }

    void aFolderThatIsNotThereSaysSo()
    {
        AtomicFile file(path(QStringLiteral("no-such-folder/x.csv")));
        // A missing folder is not created: open() fails with a message that names it, and commit()
        // after a failed open() is refused too.
        QVERIFY(!file.open());
        QVERIFY2(file.errorText().contains(QStringLiteral("no-such-folder")), qPrintable(file.errorText()));
        QVERIFY(!file.commit());
        QVERIFY(folder().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomicfile.moc"
