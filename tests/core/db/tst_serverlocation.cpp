// SPDX-License-Identifier: GPL-3.0-or-later
// Locations that name a database server, in libpq's own forms, and the one they must never
// carry: a password.

#include "core/base/AppPaths.h"
#include "core/data/EngineFactory.h"
#include "core/db/DatabaseLocation.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

class TestServerLocation : public QObject
{
    Q_OBJECT

private slots:
    void serverForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("service") << "service=school" << true << "school";
        QTest::newRow("service with settings")
            << " service=school sslmode=verify-full dbname='初中 成绩' " << true << "初中_成绩";
        QTest::newRow("URI") << "postgresql://office@db.school.example:5432/veltrane?sslmode=require" << true
                             << "veltrane";
        QTest::newRow("short URI") << "postgres:///veltrane?host=/run/postgresql" << true << "veltrane";
        QTest::newRow("URI without a database") << "postgresql://db.school.example" << true << "server";
        QTest::newRow("connection string")
            << "host=db.school.example dbname=school user=veltrane_owner" << true << "school";
        QTest::newRow("connection string, spaces around =") << "host = /run/postgresql port=5433" << true << "server";
        QTest::newRow("file") << "school/Data.mdb" << false << "";
        QTest::newRow("file named like a setting, as a path") << "./dbname=school.mdb" << false << "";
        QTest::newRow("file whose name looks like a setting") << "service.mdb" << false << "";
        QTest::newRow("capital scheme is a file") << "POSTGRESQL://x/y" << false << "";
    }
    void serverForms()
    {
        QFETCH(QString, text);
        QFETCH(bool, server);
        QFETCH(QString, backupName);
        QTemporaryDir program;
        SetProgramFolderForTesting(program.path());
        const DatabaseLocation location = DatabaseLocation::fromText(text);
        QCOMPARE(location.isServer(), server);
        QCOMPARE(location.isFile(), !server);
        QVERIFY(location.problem().isEmpty());
        QCOMPARE(DatabaseLocation::fromText(location.text()), location);
        if (server) {
            QCOMPARE(location.text(), text.trimmed());
            QVERIFY(location.filePath().isEmpty());
            QCOMPARE(location.backupBase(), DataFolder() + backupName);
            QCOMPARE(createEngine(location)->dialect(), Engine::Dialect::Postgres);
        } else {
            QCOMPARE(location.backupBase(), location.filePath());
            QCOMPARE(createEngine(location)->dialect(), Engine::Dialect::Sqlite);
        }
        SetProgramFolderForTesting({});
    }

    // A password in the location would be kept in the settings file and shown in messages: the
    // location is refused with a message that says where the password belongs, and neither its
    // text nor the message holds the password.
    void aLocationWithAPasswordIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("URI user and password") << "postgresql://office:S3cret@db.example/veltrane";
        QTest::newRow("URI password setting") << "postgresql://db.example/veltrane?sslmode=require&password=S3cret";
        QTest::newRow("URI password setting, encoded") << "postgres://db.example/v?pass%77ord=S3cret";
        QTest::newRow("service with a password") << "service=school password=S3cret";
        QTest::newRow("service with a quoted password") << "service=school password = 'S3 cret'";
        QTest::newRow("connection string with a password") << "host=db.example dbname=v user=o password=S3cret";
        QTest::newRow("connection string with a key's password") << "host=db.example sslpassword=S3cret";
    }
    void aLocationWithAPasswordIsRefused()
    {
        QFETCH(QString, text);
        const DatabaseLocation location = DatabaseLocation::fromText(text);
        QVERIFY(location.isServer());
        QVERIFY(!location.problem().isEmpty());
        QVERIFY(location.problem().contains(QLatin1String(".pgpass")));
        for (const QString& shown : { location.text(), location.displayText(), location.problem() })
            QVERIFY2(!shown.contains(QLatin1String("S3")), qPrintable(shown));
        try {
            createEngine(location);
            QFAIL("an engine was made for a location with a password");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::CannotOpen);
            QCOMPARE(e.message(), location.problem());
        }
    }

    // A text of libpq's key=value form with a word libpq does not know is no server and no file
    // (a typo would have made a database file of that name): refused, the password of it in
    // nothing shown.
    void aConnectionStringWithAnUnknownSettingIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("typo") << "hots=db.example dbname=v password=S3cret";
        QTest::newRow("a file's name") << "marks=2024.mdb";
        QTest::newRow("unknown after known") << "host=db.example colour=blue";
    }
    void aConnectionStringWithAnUnknownSettingIsRefused()
    {
        QFETCH(QString, text);
        const DatabaseLocation location = DatabaseLocation::fromText(text);
        QVERIFY(!location.isFile());
        QVERIFY(!location.problem().isEmpty());
        QVERIFY(location.problem().contains(QLatin1String("./")));
        for (const QString& shown : { location.text(), location.problem() })
            QVERIFY2(!shown.contains(QLatin1String("S3")), qPrintable(shown));
        QVERIFY_THROWS_EXCEPTION(DbError, createEngine(location));
    }

    void aUserNameAloneIsNoPassword()
    {
        QVERIFY(DatabaseLocation::fromText(QStringLiteral("postgresql://office@db.example/v")).problem().isEmpty());
        QVERIFY(DatabaseLocation::fromText(QStringLiteral("postgresql://[::1]:5432/v?passfile=/etc/pw"))
                    .problem()
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestServerLocation)
#include "tst_serverlocation.moc"
