// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/data/RecordEdit.h"
#include "core/data/RecordSetLoader.h"
#include "core/db/DbError.h"
#include "tests/support/LockingPeer.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"
#include "tests/support/Watchdog.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(RecordSetPtr)

class TestRecordSetLoader : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    static QList<QVariantList> rowsOf(const RecordSet& rs)
    {
        QList<QVariantList> rows;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < rs.FieldCount(); ++c)
                row << rs.valueAt(r, c);
            rows << row;
        }
        return rows;
    }
    static RecordSetPtr rowsIn(const QSignalSpy& spy, int i) { return spy.at(i).at(0).value<RecordSetPtr>(); }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void deliversWhatOpenRecordsetReads()
    {
        RecordSetLoader loader;
        QSignalSpy loaded(&loader, &RecordSetLoader::loaded);
        loader.start(QStringLiteral("qryExam"));
        QVERIFY(loader.isLoading());
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(!loader.isLoading());
        const RecordSetPtr rs = rowsIn(loaded, 0);
        const RecordSetPtr direct = CurrentDb().openRecordSet(QStringLiteral("qryExam"));
        QVERIFY(direct->RecordCount() > 0);
        QCOMPARE(rs->FieldCount(), direct->FieldCount());
        QCOMPARE(rowsOf(*rs), rowsOf(*direct));
        QVERIFY(!rs->isUpdatable());
        QVERIFY_THROWS_EXCEPTION(DbError, RecordEdit { rs });
    }

    // Writes made while a load runs are in the last rows delivered; the requests in between
    // are one load.
    void requestsWhileLoadingAreOneLoad()
    {
        RecordSetLoader loader;
        QSignalSpy loaded(&loader, &RecordSetLoader::loaded);
        const QString count = QStringLiteral("SELECT COUNT(*) FROM tblClass");
        const int before = CurrentDb().queryValue(count).toInt();
        loader.start(QStringLiteral("tblClass"));
        for (int i = 0; i < 3; ++i) {
            CurrentDb().execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES (?)"),
                                { QStringLiteral("新班%1").arg(i) });
            loader.start(QStringLiteral("tblClass"));
        }
        QTRY_VERIFY(!loader.isLoading());
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(rowsIn(loaded, 1)->RecordCount(), before + 3);
    }

    void failureCarriesTheEnginesWords()
    {
        RecordSetLoader loader;
        QSignalSpy loaded(&loader, &RecordSetLoader::loaded);
        std::optional<DbError> error;
        connect(&loader, &RecordSetLoader::failed, this, [&](const DbError& e) { error = e; });
        loader.start(QStringLiteral("SELECT * FROM noSuchTable"));
        QTRY_VERIFY(error.has_value());
        QVERIFY2(error->message().contains(QStringLiteral("noSuchTable"), Qt::CaseInsensitive),
                 qPrintable(error->message()));
        QCOMPARE(loaded.count(), 0);
        // The loader is ready for the next request.
        loader.start(QStringLiteral("tblClass"));
        QTRY_COMPARE(loaded.count(), 1);
    }

    void cancelledLoadDeliversNothing()
    {
        RecordSetLoader loader;
        QSignalSpy loaded(&loader, &RecordSetLoader::loaded);
        int failures = 0;
        connect(&loader, &RecordSetLoader::failed, this, [&] { ++failures; });
        loader.start(QStringLiteral("qryExam"));
        loader.cancel();
        QTRY_VERIFY(!loader.isLoading());
        QCOMPARE(loaded.count(), 0);
        QCOMPARE(failures, 0);
    }

    // A statement that would never end is stopped when its loader goes (a window closed
    // while its grid still loads): the loader's end returns, and nothing arrives afterwards.
    void goingAwayStopsARunningLoad()
    {
        auto loader = std::make_unique<RecordSetLoader>();
        int delivered = 0;
        connect(loader.get(), &RecordSetLoader::loaded, this, [&] { ++delivered; });
        connect(loader.get(), &RecordSetLoader::failed, this, [&] { ++delivered; });
        loader->start(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n"));
        QTest::qWait(50);
        QVERIFY(loader->isLoading());
        {
            const Watchdog watchdog("the end of a loader with an endless statement", std::chrono::seconds(30));
            loader.reset();
        }
        QTest::qWait(50); // an event the thread still posted would run here
        QCOMPARE(delivered, 0);
    }

    // A load says what it does while it runs, for the status bar; its progress ends with the
    // load, delivered, cancelled or given up as its window goes.
    void aLoadTellsItsProgressUntilItEnds()
    {
        auto loader = std::make_unique<RecordSetLoader>();
        loader->setProgressText(QStringLiteral("正在读取全部成绩……"));
        QList<ProgressPtr> started;
        connect(loader.get(), &RecordSetLoader::started, this, [&](const ProgressPtr& p) { started << p; });
        QSignalSpy loaded(loader.get(), &RecordSetLoader::loaded);
        loader->start(QStringLiteral("qryExam"));
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0]->state().what, QStringLiteral("正在读取全部成绩……"));
        QVERIFY(!started[0]->state().stoppable);
        QTRY_COMPARE(loaded.count(), 1);
        QVERIFY(started[0]->state().finished);

        loader->start(QStringLiteral("qryExam"));
        loader->cancel();
        QTRY_VERIFY(!loader->isLoading());
        QCOMPARE(started.size(), 2);
        QVERIFY(started[1]->state().finished);

        loader->start(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT COUNT(*) FROM n"));
        loader.reset();
        QCOMPARE(started.size(), 3);
        QVERIFY(started[2]->state().finished);
    }

    // Another computer holds the file's exclusive lock, so the read waits for it. Cancelled, or
    // its window closed, the load gives up the wait at once instead of waiting out the engine's
    // few seconds for a lock, delivers nothing, and its thread is gone while the lock is still
    // held. Once the lock is free, a new load reads as usual.
    void cancelWhileAnotherComputerHoldsTheLock_data()
    {
        QTest::addColumn<bool>("goingAway");
        QTest::newRow("cancelled") << false;
        QTest::newRow("loader goes") << true;
    }
    void cancelWhileAnotherComputerHoldsTheLock()
    {
        VELTRANE_FILE_ENGINE_ONLY("the file's exclusive lock; readers of a server wait for a table lock instead");
        QFETCH(bool, goingAway);
        // Far less than the engine waits for a lock (5 s); only a given-up wait ends so soon.
        constexpr int kGivenUpMs = 2500;
        LockingPeer peer(m_db->path());
        QVERIFY2(peer.holds(), qPrintable(peer.error()));
        auto loader = std::make_unique<RecordSetLoader>();
        int delivered = 0;
        connect(loader.get(), &RecordSetLoader::loaded, this, [&] { ++delivered; });
        connect(loader.get(), &RecordSetLoader::failed, this, [&] { ++delivered; });
        loader->start(QStringLiteral("qryExam"));
        QTest::qWait(100);
        QVERIFY(loader->isLoading()); // waiting for the lock

        QElapsedTimer ending;
        ending.start();
        if (goingAway) {
            loader.reset();
            QVERIFY2(ending.elapsed() < kGivenUpMs, qPrintable(QString::number(ending.elapsed())));
        } else {
            loader->cancel();
            QTRY_VERIFY_WITH_TIMEOUT(!loader->isLoading(), kGivenUpMs);
        }
        QVERIFY(peer.holds());
        QTest::qWait(50);
        QCOMPARE(delivered, 0);

        peer.release();
        if (!loader)
            loader = std::make_unique<RecordSetLoader>();
        QSignalSpy loaded(loader.get(), &RecordSetLoader::loaded);
        loader->start(QStringLiteral("qryExam"));
        QTRY_COMPARE(loaded.count(), 1);
        QCOMPARE(rowsIn(loaded, 0)->RecordCount(), 11);
    }
};

QTEST_GUILESS_MAIN(TestRecordSetLoader)
#include "tst_recordsetloader.moc"
