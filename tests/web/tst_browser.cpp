// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-web in a real browser, on every engine: the service runs here on a free port of
// loopback, and browser_session.py drives headless chromium through it as a teacher and a parent;
// what the teacher typed is then read from the database as the office's program reads it.
#include "core/data/Database.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "core/services/TeacherService.h"
#include "core/services/UserService.h"
#include "tests/support/TestDatabase.h"
#include "web/Site.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString markOf(qint64 student)
{
    const QVariant v = CurrentDb().queryValue(
        QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = 2 AND ExamID = 1"), { student });
    return v.isNull() ? QStringLiteral("none") : QString::number(v.toDouble());
}

} // namespace

class TestBrowser : public QObject
{
    Q_OBJECT

private slots:
    void aTeacherAndAParentInChromium()
    {
        // The chromedriver of the run's fixture (tests/web/chromedriver-fixture), or one of its own
        // when the test runs alone.
        QString driver;
        if (QFile f(qEnvironmentVariable("VELTRANE_CHROMEDRIVER_FILE")); f.open(QIODevice::ReadOnly))
            driver = QString::fromUtf8(f.readAll()).trimmed();
        if (driver.isEmpty()
            && QStandardPaths::findExecutable(QStringLiteral("chromedriver"), { QStringLiteral("/usr/bin") }).isEmpty())
            QSKIP("chromium-driver is not installed (scripts/bootstrap.sh installs it)");
        TestDatabase db(TestDatabase::smallSchoolSql());
        const QString password = QStringLiteral("chalk-and-board");
        QVERIFY(UserService::add(CurrentDb(), QStringLiteral("王老师"), password, UserService::Teacher).ok());
        const qint64 wang = CurrentDb()
                                .queryValue(QStringLiteral("SELECT UserKey FROM tblUser WHERE UserName = '王老师'"))
                                .toLongLong();
        QVERIFY(TeacherService::add(CurrentDb(), wang, QStringLiteral("初一"), QStringLiteral("一班"),
                                    QStringLiteral("数学"))
                    .ok());
        const QString code = ParentCodes::Issue(CurrentDb(), { 1 }, QDateTime::currentDateTime()).value(0).code;
        QVERIFY(ParentAccess::publish(CurrentDb(), 1, QDateTime::currentDateTime().addDays(-1)).ok());

        SiteOptions options;
        options.database = DatabaseLocation::fromText(db.webServiceLocation());
        Site site(options);
        HttpServerOptions serverOptions;
        serverOptions.port = 0;
        HttpServer server(site, serverOptions);
        server.start();

        QTemporaryDir shots;
        const QString shotsDir = qEnvironmentVariableIsSet("VELTRANE_WEB_SHOTS")
            ? qEnvironmentVariable("VELTRANE_WEB_SHOTS")
            : shots.path();
        QProcess browser;
        browser.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELTRANE_CHROMEDRIVER"), driver);
        browser.setProcessEnvironment(environment);
        browser.start(QStringLiteral("/usr/bin/python3"),
                      { QStringLiteral(VELTRANE_BROWSER_SESSION),
                        QStringLiteral("http://127.0.0.1:%1").arg(server.port()), QStringLiteral("王老师"), password,
                        ParentCodes::Grouped(code), shotsDir });
        QVERIFY(browser.waitForStarted());
        // The browser's requests are answered on the server's threads while this one waits.
        QVERIFY(browser.waitForFinished(180000));
        const QString said = QString::fromUtf8(browser.readAll());
        QVERIFY2(browser.exitStatus() == QProcess::NormalExit && browser.exitCode() == 0, qPrintable(said));
        QVERIFY2(said.contains(QStringLiteral("\ndone")), qPrintable(said));
        server.stop();

        // 张三 typed, 李四 缺考 (a state in place of the mark), 王五 pasted.
        QCOMPARE(markOf(1), QStringLiteral("61.5"));
        QCOMPARE(markOf(2), QStringLiteral("none"));
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 2 AND SubjectID = 2 "
                                                "AND ExamID = 1"))
                     .toString(),
                 QStringLiteral("缺考"));
        QCOMPARE(markOf(3), QStringLiteral("88"));
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral(
                         "SELECT COUNT(DISTINCT StudentID) FROM tblMarkLog WHERE 用户 = '王老师' AND 来源 = '网页'"))
                     .toInt(),
                 3);
    }
};

QTEST_MAIN(TestBrowser)
#include "tst_browser.moc"
