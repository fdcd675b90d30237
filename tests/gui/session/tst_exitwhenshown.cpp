// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/NewDatabase.h"
#include "core/db/Schema.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The start-up probe the benchmark relies on: the real program, asked to, reports the moment its
// login window is painted and ends by itself, logging nobody in.
class TestExitWhenShown : public QObject
{
    Q_OBJECT

private slots:
    void programReportsItsLoginWindowAndEnds()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // From a folder of its own with a database beside it, so it asks for none.
        const QString program = dir.filePath(QStringLiteral("veltrane"));
        QVERIFY(QFile::copy(QStringLiteral(VELTRANE_PROGRAM), program));
        Schema::createDatabase(dir.filePath(QStringLiteral("Data.mdb")));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VELTRANE_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForStarted());
        if (!p.waitForFinished(60000)) {
            p.kill();
            QFAIL("the program did not end by itself");
        }
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(QRegularExpression(QStringLiteral("^VELTRANE_SHOWN [0-9]+$"), QRegularExpression::MultilineOption)
                     .match(out)
                     .hasMatch(),
                 qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestExitWhenShown)
#include "tst_exitwhenshown.moc"
