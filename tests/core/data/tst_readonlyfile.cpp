// SPDX-License-Identifier: GPL-3.0-or-later
// A database file that this user may read but not write (a share mounted read-only, a file
// without write permission): it opens, shows its rows, and every write fails clearly.

#include "core/analysis/Analysis.h"
#include "core/analysis/WorkTables.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/AnalysisFixture.h"
#include "tests/support/Unwritable.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestReadOnlyFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;

private slots:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("Data.mdb"));
        Schema::createDatabase(m_path);
        UseDatabaseFile(m_path);
        CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班')"));
        CloseDatabase();
    }
    void cleanup()
    {
        CloseDatabase();
        QFile::remove(m_path);
    }

    void readsButRefusesWrites()
    {
        const Unwritable lock(m_path);
        if (!lock.locked())
            QSKIP("this machine cannot make a file unwritable for this user");
        UseDatabaseFile(m_path);
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblClass"))->RecordCount(), 1);
        try {
            CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('二班')"));
            QFAIL("a write to a read-only file was reported as success");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
            QVERIFY2(e.message().contains(QLatin1String("readonly")), qPrintable(e.message()));
        }
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblClass"))->RecordCount(), 1);
    }

    // A copy of a school on a CD: the working tables were built from its data, so every analysis
    // reads and nothing is written. Where a mark changed after the tables were built, the
    // rebuild that is due fails as a write to a read-only file does.
    void analysesOfUnchangedDataNeedNoWrite_data()
    {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("unchanged") << false;
        QTest::newRow("a mark changed since") << true;
    }
    void analysesOfUnchangedDataNeedNoWrite()
    {
        QVERIFY(QFile::remove(m_path));
        Schema::createDatabase(m_path, [](Engine& e) { e.executeScript(AnalysisFixtureSql()); });
        UseDatabaseFile(m_path);
        for (const AnalysisKind& kind : AnalysisKinds()) {
            if (kind.workTable)
                WorkTables::Refresh(CurrentDb(), *kind.workTable);
        }
        QFETCH(bool, changedSince);
        if (changedSince)
            CurrentDb().execute(QStringLiteral("UPDATE tblExam SET Mark = 60 WHERE StudentID = 1 AND ExamID = 1"));
        CloseDatabase();
        const Unwritable lock(m_path);
        if (!lock.locked())
            QSKIP("this machine cannot make a file unwritable for this user");
        UseDatabaseFile(m_path);
        Analysis::Request request;
        request.selection = Analysis::SelectionOfClass(CurrentDb(), QStringLiteral("初一"), QStringLiteral("一班"));
        request.exam = Analysis::Exam(CurrentDb(), QStringLiteral("期中"));
        request.subject = Analysis::Subject(CurrentDb(), QStringLiteral("语文"));
        for (const AnalysisKind& kind : AnalysisKinds()) {
            if (kind.workTable && changedSince) {
                try {
                    WorkTables::Refresh(CurrentDb(), *kind.workTable);
                    QFAIL("a rebuild on a read-only file was reported as done");
                } catch (const DbError& e) {
                    QCOMPARE(e.kind(), DbError::Kind::ReadOnly);
                }
                continue;
            }
            if (kind.workTable)
                QCOMPARE(WorkTables::Refresh(CurrentDb(), *kind.workTable), WorkTables::Refreshed::Current);
            QVERIFY2(!Analysis::Run(CurrentDb(), kind, request).note.isEmpty(), qPrintable(kind.toolName));
        }
    }
};

QTEST_GUILESS_MAIN(TestReadOnlyFile)
#include "tst_readonlyfile.moc"
