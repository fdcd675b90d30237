// SPDX-License-Identifier: GPL-3.0-or-later
// The first-start window, driven as a new office drives it: each choice gives a database the
// program can start with, or says why not and stays; a location is tried before it is taken.

#include "core/app/Settings.h"
#include "core/base/AppPaths.h"
#include "core/data/Database.h"
#include "core/data/NewDatabase.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/sqlite/SqliteEngine.h"
#include "core/services/LoginCheck.h"
#include "gui/session/FirstStartDialog.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestFirstStart : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_data; // stands in as the data folder
    std::unique_ptr<FirstStartDialog> m_window;

    QString inData(const QString& name) const { return QDir::toNativeSeparators(m_data->filePath(name)); }
    template <class T = QWidget> T* child(const char* name) const
    {
        return RequiredChild<T>(m_window.get(), QLatin1String(name));
    }

    void openWindow()
    {
        m_window = std::make_unique<FirstStartDialog>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // On the button's circle: a radio button takes clicks on its circle and its text only.
    void choose(const char* option)
    {
        auto* button = child<QRadioButton>(option);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        QVERIFY(button->isChecked());
    }
    void type(const char* field, const QString& text)
    {
        auto* edit = child<QLineEdit>(field);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    void pressOk() { QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton); }
    bool accepted() const { return !m_window->isVisible() && m_window->result() == QDialog::Accepted; }

    // Whether admin logs in to the file with `password`.
    static bool adminLogsIn(const QString& path, const QString& password)
    {
        UseDatabase(DatabaseLocation::fromText(path));
        const bool in = LoginCheck::Verify(CurrentDb(), QStringLiteral("admin"), password).succeeded;
        CloseDatabase();
        return in;
    }

private slots:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        SetProgramFolderForTesting(m_data->path());
    }
    void cleanup()
    {
        m_window.reset();
        CloseDatabase();
        SetProgramFolderForTesting({});
        m_data.reset();
    }

    void saysWhereItLookedAndStartsFromTheDataFolder()
    {
        WriteSetting(QStringLiteral("DataBaseFilePath"), inData(QStringLiteral("gone.mdb")));
        openWindow();
        const QString looked = child<QLabel>("lblLooked")->text();
        QVERIFY2(looked.contains(DataFolder()) && looked.contains(QStringLiteral("Data.mdb")), qPrintable(looked));
        QVERIFY2(looked.contains(inData(QStringLiteral("gone.mdb"))), qPrintable(looked));
        QVERIFY(!looked.contains(QStringLiteral("\\\\")));
        QVERIFY(child<QRadioButton>("optNewSchool")->isChecked());
        QCOMPARE(child<QLineEdit>("txtNewPath")->text(), inData(QStringLiteral("Data.mdb")));
        QCOMPARE(child<QLineEdit>("txtTyped")->text(), inData(QStringLiteral("Data.mdb")));
    }

    void aNewSchoolIsMadeWithItsAdmin()
    {
        ScriptedMessages boxes;
        openWindow();
        type("txtNewPassword", QStringLiteral("Schule-2024"));
        type("txtNewPassword2", QStringLiteral("Schule-2024"));
        pressOk();
        QVERIFY(accepted());
        const QString path = inData(QStringLiteral("Data.mdb"));
        QCOMPARE(m_window->chosen().filePath(), path);
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.lastPrompt().contains(path) && boxes.lastPrompt().contains(QStringLiteral("admin")),
                 qPrintable(boxes.lastPrompt()));
        QVERIFY(adminLogsIn(path, QStringLiteral("Schule-2024")));
    }

    void aNewSchoolThatCannotBeMadeIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("said");
        QTest::newRow("seven characters") << "Data.mdb"
                                          << "1234567"
                                          << "1234567"
                                          << "至少要 8 个字符";
        QTest::newRow("typed differently") << "Data.mdb"
                                           << "abcdefgh"
                                           << "abcdefgi"
                                           << "不一致";
        QTest::newRow("no place") << ""
                                  << "abcdefgh"
                                  << "abcdefgh"
                                  << "请填写";
        QTest::newRow("a file that is there") << "school.mdb"
                                              << "abcdefgh"
                                              << "abcdefgh"
                                              << "已经存在";
        QTest::newRow("under a file") << "school.mdb/Data.mdb"
                                      << "abcdefgh"
                                      << "abcdefgh"
                                      << "建立学校数据库";
    }
    void aNewSchoolThatCannotBeMadeIsRefused()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, said);
        QFile there(m_data->filePath(QStringLiteral("school.mdb")));
        QVERIFY(there.open(QIODevice::WriteOnly));
        there.write("an office's own file");
        there.close();
        const QStringList before = QDir(m_data->path()).entryList(QDir::Files);
        ScriptedMessages boxes;
        openWindow();
        type("txtNewPath", name.isEmpty() ? QString() : inData(name));
        type("txtNewPassword", password);
        type("txtNewPassword2", again);
        pressOk();
        QVERIFY(m_window->isVisible());
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.lastPrompt().contains(said), qPrintable(boxes.lastPrompt()));
        QCOMPARE(QDir(m_data->path()).entryList(QDir::Files), before);
        QVERIFY(there.open(QIODevice::ReadOnly));
        QCOMPARE(there.readAll(), QByteArray("an office's own file"));
    }

    // Made in the data folder, its password shown once; a second time the one there opens, or
    // another is made beside it.
    void theDemoSchoolIsMadeInTheDataFolder()
    {
        ScriptedMessages boxes;
        openWindow();
        choose("optDemoSchool");
        pressOk();
        QVERIFY2(accepted(), qPrintable(boxes.lastPrompt()));
        const QString demo = inData(QStringLiteral("示范学校.mdb"));
        QCOMPARE(m_window->chosen().filePath(), demo);
        const QRegularExpressionMatch shown
            = QRegularExpression(QStringLiteral("密码：(\\S+)")).match(boxes.lastPrompt());
        QVERIFY2(shown.hasMatch() && boxes.lastPrompt().contains(QStringLiteral("只显示这一次")),
                 qPrintable(boxes.lastPrompt()));
        QVERIFY(adminLogsIn(demo, shown.captured(1)));
        UseDatabase(DatabaseLocation::fromText(demo));
        QVERIFY(CurrentDb().queryValue(QStringLiteral("SELECT count(*) FROM tblExam")).toInt() > 1000);
        CloseDatabase();

        boxes.clear();
        boxes.answer(MessageAnswer::Yes);
        openWindow();
        choose("optDemoSchool");
        pressOk();
        QVERIFY(accepted());
        QCOMPARE(m_window->chosen().filePath(), demo);
        QCOMPARE(boxes.boxes().size(), 1); // the question alone: no password, nothing made
        QCOMPARE(boxes.boxes().first().style, MessageStyle::QuestionYesNoCancel);

        boxes.clear();
        boxes.answer(MessageAnswer::No);
        openWindow();
        choose("optDemoSchool");
        pressOk();
        QVERIFY(accepted());
        QCOMPARE(m_window->chosen().filePath(), inData(QStringLiteral("示范学校2.mdb")));
        QVERIFY(adminLogsIn(demo, shown.captured(1))); // the first one as it was
    }

    void aFileIsChosenFromTheDataFolder()
    {
        const QString school = inData(QStringLiteral("school.mdb"));
        Schema::createDatabase(school);
        const QString notOurs = inData(QStringLiteral("notes.db"));
        auto engine = createSqliteEngine();
        engine->createNew(notOurs);
        engine->executeScript(QStringLiteral("CREATE TABLE notes (x)"));
        engine.reset();

        ScriptedMessages boxes;
        OutsideWorldScope world;
        QStringList startedIn;
        QStringList answers { QString(), notOurs, school };
        world->openFileName = [&](QWidget*, const QString&, const QString& folder, const QString&) {
            startedIn << folder;
            return answers.takeFirst();
        };
        openWindow();
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(child<QPushButton>("cmdOpenPath"), Qt::LeftButton);
        QVERIFY(accepted());
        QCOMPARE(m_window->chosen().filePath(), school);
        QCOMPARE(startedIn, QStringList(3, DataFolder()));
        QVERIFY(child<QRadioButton>("optOpenFile")->isChecked());
        // Cancelled: nothing said; not this program's: said so, and the window stayed.
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("不是本程序的数据库")), qPrintable(boxes.lastPrompt()));
    }

    void aTypedLocationIsTakenOnceItIsThere()
    {
        const QString school = inData(QStringLiteral("school.mdb"));
        Schema::createDatabase(school);
        QVERIFY(QDir(m_data->path()).mkdir(QStringLiteral("folder.mdb")));
        ScriptedMessages boxes;
        openWindow();
        choose("optTyped");
        for (const QString& wrong : { inData(QStringLiteral("typo.mdb")), inData(QStringLiteral("folder.mdb")) }) {
            type("txtTyped", wrong);
            pressOk();
            QVERIFY(m_window->isVisible());
            QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("找不到数据库文件 ") + wrong),
                     qPrintable(boxes.lastPrompt()));
            QCOMPARE(child<QLineEdit>("txtTyped")->text(), wrong); // kept to be corrected
        }
        type("txtTyped", QStringLiteral("  ") + school + QStringLiteral(" "));
        pressOk();
        QVERIFY(accepted());
        QCOMPARE(m_window->chosen().filePath(), school);
        QCOMPARE(boxes.boxes().size(), 2);
    }

    // A server location is connected to before it is taken; one with a password in it is neither
    // taken nor kept in the field.
    void aServerIsTriedBeforeItIsTaken()
    {
        ScriptedMessages boxes;
        openWindow();
        choose("optServer");
        type("txtServer", QStringLiteral("postgresql://office:secret@127.0.0.1/school"));
        pressOk();
        QVERIFY(m_window->isVisible());
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("密码")), qPrintable(boxes.lastPrompt()));
        QCOMPARE(child<QLineEdit>("txtServer")->text(), QString());

        type("txtServer", QStringLiteral("postgresql://127.0.0.1:1/school?connect_timeout=5"));
        pressOk();
        QVERIFY(m_window->isVisible());
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("打开数据库")), qPrintable(boxes.lastPrompt()));

        type("txtServer", QStringLiteral("Data.mdb"));
        pressOk();
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("不是数据库服务器的位置")), qPrintable(boxes.lastPrompt()));
        QCOMPARE(boxes.boxes().size(), 3);

        if (TestEngines::current() != TestEngines::Kind::Postgres)
            return;
        // An empty database on the server is no school; a school's is taken.
        ScratchDatabase empty;
        type("txtServer", empty.location());
        pressOk();
        QVERIFY(m_window->isVisible());
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("不是本程序的数据库")), qPrintable(boxes.lastPrompt()));
        const TestDatabase school;
        type("txtServer", school.path());
        pressOk();
        QVERIFY(accepted());
        QVERIFY(m_window->chosen().isServer());
        QCOMPARE(m_window->chosen().text(), school.location().text());
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_firststart.moc"
