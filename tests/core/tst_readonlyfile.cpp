// A database file that this user may read but not write (a share mounted read-only, a file
// without write permission): it opens, shows its rows, and every write fails clearly.

#include "DbError.h"
#include "Schema.h"
#include "clsCurrentDb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class TestReadOnlyFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    bool m_immutable = false;

    // Root may write any file whatever its permissions; an immutable file stops root too.
    bool makeUnwritable()
    {
        if (::geteuid() != 0)
            return QFile::setPermissions(m_path, QFile::ReadOwner);
        m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), m_path }) == 0;
        return m_immutable;
    }

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(m_path);
        UseDatabaseFile(m_path);
        CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
        CloseDatabase();
    }
    void cleanup()
    {
        CloseDatabase();
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(m_path);
    }

    void readsButRefusesWrites()
    {
        if (!makeUnwritable())
            QSKIP("this machine cannot make a file unwritable for this user");
        UseDatabaseFile(m_path);
        QCOMPARE(CurrentDb().OpenRecordset(QStringLiteral("tblClass"))->RecordCount(), 1);
        try {
            CurrentDb().ExeSql(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('二班')"));
            QFAIL("a write to a read-only file was reported as success");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
            QVERIFY2(e.message().contains(QLatin1String("readonly")), qPrintable(e.message()));
        }
        QCOMPARE(CurrentDb().OpenRecordset(QStringLiteral("tblClass"))->RecordCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyFile)
#include "tst_readonlyfile.moc"
