// SPDX-License-Identifier: GPL-3.0-or-later
// Long work beside the windows: on a thread and a connection of its own while the window's
// events go on, its failure told where it was started, a stop that interrupts it and leaves
// nothing written; the status bar's progress area that shows such work after half a second.

#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/ProgressPanel.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

// Counts to a number no test waits for: a statement that runs until it is interrupted.
const QString kEndless = QStringLiteral(
    "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000000000000) SELECT COUNT(*) FROM c");

} // namespace

class TestBackgroundWork : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Handed to run() so that the work thread can open its own connection to the same file.
    DatabaseLocation location() const { return DatabaseLocation::fromText(m_db->path()); }
    // CurrentDb() depends on the calling thread: inside the work this counts through the work's
    // connection, elsewhere through the program's.
    static int students() { return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(); }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup()
    {
        // The installed callbacks capture local variables of a test by reference, so they must be
        // gone before another test starts work.
        BackgroundWork::installStatusDisplay({});
        m_db.reset();
    }

    void workRunsBesideTheWindows()
    {
        QList<bool> busy;
        QList<ProgressPtr> tracked;
        // The first callback receives the progress of each job, the second is left empty, and the
        // third is told when the program becomes busy and when it is free again.
        BackgroundWork::installStatusDisplay(
            { [&](const ProgressPtr& p) { tracked << p; }, {}, [&](bool on) { busy << on; } });
        int ticks = 0;
        QTimer tick;
        connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
        tick.start(10);
        const auto progress = std::make_shared<Progress>(QStringLiteral("数学题"));
        QThread* workThread = nullptr;
        std::shared_ptr<Database> workDb;
        int counted = 0;
        // run() returns only when the work has ended, so the lambda may use these locals by
        // reference. Meanwhile it keeps handling events, which is what lets the timer tick.
        const auto outcome = BackgroundWork::run(
            progress,
            [&] {
                workThread = QThread::currentThread();
                workDb = CurrentDbPtr();
                counted = students();
                // In 200 ms a 10 ms timer could fire about 20 times; asking for only 5 leaves room
                // for a slow machine.
                QThread::msleep(200);
            },
            location());
        QCOMPARE(outcome, BackgroundWork::Outcome::Done);
        QVERIFY(workThread != QThread::currentThread());
        // Holding the shared pointer keeps the work's connection object alive, so a different
        // address really means a different connection.
        QVERIFY(workDb && workDb != CurrentDbPtr());
        QCOMPARE(counted, 5);
        QVERIFY2(ticks >= 5, "the window's timer did not run while the work did");
        QVERIFY(progress->state().finished);
        QCOMPARE(tracked, QList<ProgressPtr> { progress });
        QCOMPARE(busy, (QList<bool> { true, false }));
        QCOMPARE(students(), 5); // the program's own connection goes on
    }

    void aFailureIsThrownWhereTheWorkWasStarted()
    {
        const auto progress = std::make_shared<Progress>(QStringLiteral("读取"));
        QVERIFY_THROWS_EXCEPTION(
            DbError,
            BackgroundWork::run(
                progress, [] { CurrentDb().queryValue(QStringLiteral("SELECT * FROM tblNone")); }, location()));
        // A failure must also mark the progress as finished, or a display watching it would never
        // be taken down.
        QVERIFY(progress->state().finished);
    }

    void aStopInterruptsTheWorkAndLeavesNothingWritten()
    {
        // The second argument allows the work to be stopped; the panel shows its stop button only
        // for such work.
        const auto progress = std::make_shared<Progress>(QStringLiteral("更新"), true);
        // This timer fires from the event handling inside run(). If the caller were simply
        // blocked, the stop would never be requested and the query would go on.
        QTimer::singleShot(200, this, [progress] { progress->requestStop(); });
        const auto outcome = BackgroundWork::run(
            progress,
            [] {
                CurrentDb().transaction([] {
                    // The insert comes before the endless query so that the stop finds something
                    // to roll back.
                    CurrentDb().execute(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('9001', '半途')"));
                    CurrentDb().queryValue(kEndless);
                });
            },
            location());
        // The interrupted statement is reported as an outcome and not thrown as a DbError, so
        // callers can tell a stop from a failure.
        QCOMPARE(outcome, BackgroundWork::Outcome::Stopped);
        QCOMPARE(students(), 5);
        // The file takes a write again at once: nothing of the stopped work holds a lock.
        CurrentDb().execute(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('9002', '之后')"));
        QCOMPARE(students(), 6);
    }

    void jobsAreStoppedBeforeTheProgramEnds()
    {
        QStringList stopped;
        const int first = BackgroundWork::registerJob([&] { stopped << QStringLiteral("first"); });
        BackgroundWork::registerJob([&] { stopped << QStringLiteral("second"); });
        BackgroundWork::unregisterJob(first);
        BackgroundWork::stopAll();
        // The second call must find nothing left to do: a job that stayed registered would put
        // "second" in the list twice.
        BackgroundWork::stopAll();
        QCOMPARE(stopped, QStringList { QStringLiteral("second") });
    }

    void panelShowsWorkThatTakesLongerThanHalfASecond()
    {
        ProgressPanel panel;
        panel.show();
        const auto quick = std::make_shared<Progress>(QStringLiteral("很快"));
        panel.watch(quick);
        QTest::qWait(200);
        quick->finish();
        // Together with the first wait this goes well past the delay, so a panel that was merely
        // late would be caught.
        QTest::qWait(ProgressPanel::kShowAfterMs + 200);
        QVERIFY(panel.isHidden());

        const auto slow = std::make_shared<Progress>(QStringLiteral("正在导出"), true);
        slow->setStep(QStringLiteral("正在导出"), 200);
        slow->setDone(50);
        panel.watch(slow);
        // Checked straight after watch(), before the delay can have run out.
        QVERIFY(panel.isHidden());
        QTRY_VERIFY(panel.isVisible());
        QCOMPARE(panel.findChild<QLabel*>(QStringLiteral("progressText"))->text(), QStringLiteral("正在导出"));
        auto* bar = panel.findChild<QProgressBar*>(QStringLiteral("progressBar"));
        QCOMPARE(bar->maximum(), 200);
        // The value may reach the bar later than the panel appears, so it is polled.
        QTRY_COMPARE(bar->value(), 50);
        auto* stop = panel.findChild<QToolButton*>(QStringLiteral("progressStop"));
        QVERIFY(stop->isVisible());
        stop->click();
        QVERIFY(slow->stopRequested());
        // The button is disabled after one click, while the panel stays until the work itself
        // calls finish().
        QVERIFY(!stop->isEnabled());
        slow->finish();
        QTRY_VERIFY(panel.isHidden());

        // Work that cannot stop safely has no button; a count not known moves the bar.
        const auto load = std::make_shared<Progress>(QStringLiteral("正在读取成绩"));
        // Without the second argument and without a step, this work has neither permission to stop
        // nor a total.
        panel.watch(load);
        QTRY_VERIFY(panel.isVisible());
        QVERIFY(!stop->isVisible());
        // A QProgressBar whose minimum and maximum are both 0 shows a moving busy indicator. The
        // bar is reused, so the earlier 200 must have been cleared.
        QCOMPARE(bar->maximum(), 0);
        load->finish();
        QTRY_VERIFY(panel.isHidden());
    }
};

// The panel is a widget and needs the full application object, not the guiless one.
QTEST_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
