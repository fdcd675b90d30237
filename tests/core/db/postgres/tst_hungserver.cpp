// SPDX-License-Identifier: GPL-3.0-or-later
// A link to the server that stops answering without closing (a pooler or a router that hangs,
// here a proxy stopped with SIGSTOP): every wait for an answer ends at the deadline with a
// message, nothing of the transaction is saved, and the next action connects again.

#include "core/db/AnswerDeadline.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/postgres/PostgresEngine.h"
#include "tests/support/TestEngines.h"
#include "tests/support/Watchdog.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace std::chrono_literals;

class TestHungServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QProcess m_proxy;

    // `location` with its host and port those of the proxy.
    QString throughProxy(QString location) const
    {
        location.replace(QRegularExpression(QStringLiteral("host=[^&]*")), QStringLiteral("host=") + m_folder.path());
        location.replace(QRegularExpression(QStringLiteral("port=[^&]*")), QStringLiteral("port=5999"));
        return location;
    }

    void stopProxy(bool stopped) { ::kill(pid_t(m_proxy.processId()), stopped ? SIGSTOP : SIGCONT); }

private slots:
    void initTestCase()
    {
        const QString server = TestEngines::serverConnection();
        const auto part = [&](const char* key) {
            return QRegularExpression(QStringLiteral("%1=([^&]*)").arg(QLatin1String(key))).match(server).captured(1);
        };
        m_proxy.start(QStringLiteral(VELTRANE_STALLING_PROXY),
                      { QStringLiteral("%1/.s.PGSQL.%2").arg(part("host"), part("port")), m_folder.path(),
                        QStringLiteral("5999") });
        QVERIFY(m_proxy.waitForReadyRead(10000));
        QCOMPARE(m_proxy.readLine().trimmed(), QByteArray("ready"));
        AnswerDeadline::setSeconds(2);
    }
    void cleanupTestCase()
    {
        stopProxy(false);
        m_proxy.kill();
        m_proxy.waitForFinished();
        AnswerDeadline::setSeconds(AnswerDeadline::kDefaultSeconds);
    }

    // A statement in a transaction and the commit of one: each gives up at the deadline, the
    // connection counts as closed, the next open connects again, and nothing was half saved.
    void aLinkThatStopsAnsweringEndsTheActionAndNothingIsSaved_data()
    {
        QTest::addColumn<bool>("atCommit");
        QTest::newRow("the next statement") << false;
        QTest::newRow("the commit") << true;
    }
    void aLinkThatStopsAnsweringEndsTheActionAndNothingIsSaved()
    {
        QFETCH(bool, atCommit);
        ScratchDatabase db;
        db.createWithSchema();
        const QString location = throughProxy(db.location());
        auto e = createPostgresEngine();
        e->open(location);
        e->beginWrite();
        e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一')"), {});
        e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初二')"), {});
        stopProxy(true);
        QElapsedTimer waited;
        waited.start();
        try {
            const Watchdog watchdog("a statement to a server that does not answer", 60s);
            if (atCommit)
                e->commit();
            else
                e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初三')"), {});
            QFAIL("a statement without an answer was reported done");
        } catch (const DbError& err) {
            QCOMPARE(err.kind(), DbError::Kind::NotConnected);
            QVERIFY2(err.message().contains(QStringLiteral("2 秒没有回答")), qPrintable(err.message()));
            QVERIFY2(err.message().contains(QStringLiteral("重新连接")), qPrintable(err.message()));
            // A commit sent may still reach the server: the user is told that it is not known.
            QCOMPARE(err.message().contains(QStringLiteral("没有得到服务器的确认")), atCommit);
        }
        QVERIFY(waited.elapsed() >= 2000);
        QVERIFY(!e->isOpen());
        QVERIFY(!e->inTransaction());
        e->rollback(); // what the connection does after a failure: nothing to wait for

        stopProxy(false);
        e->open(location);
        // The server ends the abandoned session once its answers find no client.
        QTRY_COMPARE_WITH_TIMEOUT(
            e->query(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND \"state\" = 'idle in transaction'"), // quoted: not the program's column State
                     {})
                ->intAt(0, 0),
            0, 20000);
        // All of the transaction or none of it: a statement that had no answer leaves none, a
        // commit that had none may have saved all.
        const qint64 years = e->query(QStringLiteral("SELECT COUNT(*) FROM tblYear"), {})->intAt(0, 0);
        QVERIFY2(years == 0 || (atCommit && years == 2), qPrintable(QString::number(years)));
    }
};

QTEST_GUILESS_MAIN(TestHungServer)
#include "tst_hungserver.moc"
