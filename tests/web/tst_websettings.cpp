// SPDX-License-Identifier: GPL-3.0-or-later
// veltrane-web's command line and settings file: what each gives, what wins, and every number
// held to its range.
#include "web/WebSettings.h"

#include <QTemporaryDir>
#include <QTest>

// Each test writes a settings file, hands it to WebSettings::FromArguments with some arguments,
// and looks at the settings or at the message it gives. No service is started, so a wrong value
// has to be found while the settings are read.
class TestWebSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The file is named after the row, so "workers 0" gives workers_0web.ini; a test without rows
    // has no tag and gets plain web.ini. The file is closed when the function returns, so its text
    // is complete before anyone reads it. If it cannot be opened, the path is empty.
    QString settingsFile(const QByteArray& text)
    {
        // A file of its own per case: QSettings keeps what it read of a path.
        const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_')
                                            + QStringLiteral("web.ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(text);
        return path;
    }

private slots:
    void theCommandLineWinsOverTheFile()
    {
        // The file sets every value checked below; the command line then gives a different address
        // and port.
        const QString file = settingsFile("[web]\ndatabase=/srv/a.mdb\nlisten=0.0.0.0:80\nworkers=12\nidle_minutes=45\n"
                                          "trusted_proxies=10.0.0.1,10.0.0.2\n");
        QString problem;
        bool help = false;
        WebSettings s = WebSettings::FromArguments(
            { QStringLiteral("--settings"), file, QStringLiteral("--listen"), QStringLiteral("[::1]:8443") }, &problem,
            &help);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Not on the command line, so it comes from the file, as do workers and idle minutes; only
        // the listening address is overruled.
        QCOMPARE(s.database.filePath(), QStringLiteral("/srv/a.mdb"));
        QCOMPARE(s.server.address, QHostAddress(QStringLiteral("::1")));
        QCOMPARE(s.server.port, quint16(8443));
        QCOMPARE(s.server.workers, 12);
        QCOMPARE(s.idleMinutes, qint64(45));
        // The value with a comma becomes a list of two addresses, in the order of the file.
        QCOMPARE(s.server.trust.proxies,
                 QList<QHostAddress>(
                     { QHostAddress(QStringLiteral("10.0.0.1")), QHostAddress(QStringLiteral("10.0.0.2")) }));
        s = WebSettings::FromArguments(
            { QStringLiteral("--settings"), file, QStringLiteral("--database"), QStringLiteral("service=school-web") },
            &problem, &help);
        QVERIFY(s.database.isServer());
        // This time the command line gives only the database, so the port is the file's 80 again
        // and nothing is left of the 8443 from the first call.
        QCOMPARE(s.server.port, quint16(80));
    }

    void wrongSettingsAreNamed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("said");
        // A good database for the rows about something else; without it they could fail for having
        // no database and never reach their own mistake.
        const QStringList db { QStringLiteral("--database"), QStringLiteral("/srv/a.mdb") };
        QTest::newRow("no database") << QStringList() << QByteArray("[web]\n") << QStringLiteral("没有给出数据库");
        QTest::newRow("a password in the location")
            << QStringList { QStringLiteral("--database"), QStringLiteral("postgresql://u:secret@h/db") }
            << QByteArray() << QStringLiteral("密码");
        // A port has 16 bits and ends at 65535, so 70000 must be refused and not cut down to a
        // number that fits.
        QTest::newRow("a port too large")
            << db + QStringList { QStringLiteral("--listen"), QStringLiteral("1.2.3.4:70000") } << QByteArray()
            << QStringLiteral("监听地址");
        QTest::newRow("no address") << db + QStringList { QStringLiteral("--listen"), QStringLiteral("school:80") }
                                    << QByteArray() << QStringLiteral("监听地址");
        // Without brackets it cannot be told where the address ends and the port begins.
        QTest::newRow("IPv6 without brackets")
            << db + QStringList { QStringLiteral("--listen"), QStringLiteral("::1:80") } << QByteArray()
            << QStringLiteral("监听地址");
        QTest::newRow("workers 0") << db << QByteArray("[web]\nworkers=0\n") << QStringLiteral("workers 应是 1 到 64");
        QTest::newRow("idle too long") << db << QByteArray("[web]\nidle_minutes=10000\n")
                                       << QStringLiteral("idle_minutes 应是 5 到 240");
        QTest::newRow("not a number") << db << QByteArray("[web]\nhashes_at_once=two\n")
                                      << QStringLiteral("hashes_at_once");
        QTest::newRow("a proxy that is no address")
            << db << QByteArray("[web]\ntrusted_proxies=proxy.lan\n") << QStringLiteral("proxy.lan");
        // The certificate names a file that should exist on a Linux machine, so that the complaint
        // is about the key not being set.
        QTest::newRow("a certificate without its key")
            << db << QByteArray("[web]\ntls_certificate=/etc/hostname\n") << QStringLiteral("要一起设置");
        QTest::newRow("a key that cannot be read")
            << db << QByteArray("[web]\ntls_certificate=/etc/hostname\ntls_key=/nonexistent/key.pem\n")
            << QStringLiteral("/nonexistent/key.pem");
        QTest::newRow("an unknown option")
            << db + QStringList { QStringLiteral("--port") } << QByteArray() << QStringLiteral("不认识的参数");
        // The test adds --settings and its file after these arguments, so --database is followed
        // by another option, not by the end of the line. That option must not be taken for the
        // value.
        QTest::newRow("a value missing") << QStringList { QStringLiteral("--database") } << QByteArray()
                                         << QStringLiteral("缺少值");
    }
    void wrongSettingsAreNamed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, file);
        QFETCH(QString, said);
        QString problem;
        bool help = false;
        // The settings returned are not looked at: for wrong input only the message counts.
        WebSettings::FromArguments(arguments + QStringList { QStringLiteral("--settings"), settingsFile(file) },
                                   &problem, &help);
        // Only a part of the message is compared, the part that tells which setting is wrong; the
        // rest of the wording may change.
        QVERIFY2(problem.contains(said), qPrintable(problem));
    }
};

// No window system is needed to read arguments and a file, so the core application is enough.
QTEST_GUILESS_MAIN(TestWebSettings)
#include "tst_websettings.moc"
