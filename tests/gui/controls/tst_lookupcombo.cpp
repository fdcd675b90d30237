// SPDX-License-Identifier: GPL-3.0-or-later
// The look-up combo: the names of its list on every showing (only while somebody is logged
// in), blank values skipped, Enter as a move after KeyPress, the substring rule and the
// question on leaving, a failing read shown rather than thrown, the fixed height.

#include "core/app/Banner.h"
#include "core/app/Session.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/Messages.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Lists the entries in the order the box holds them, duplicates included. Text typed in the edit
// field is not part of it.
QStringList entries(const LookupCombo* c)
{
    QStringList out;
    for (int i = 0; i < c->comboBox()->count(); ++i)
        out << c->comboBox()->itemText(i);
    return out;
}

} // namespace

class TestUsrCombo : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Owns the combo and the line edit, so the two plain pointers below are valid only from
    // makeWindow until the window is reset. m_next is there to take the focus, since the question
    // is asked when the combo loses it.
    std::unique_ptr<QWidget> m_window;
    LookupCombo* m_combo = nullptr;
    QLineEdit* m_next = nullptr;

    // Leaves the window hidden, because the list is filled on showing and a test may first want to
    // change the table, the login or the list. The combo is created before m_next, which makes
    // m_next the following stop in the tab order.
    void makeWindow()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_combo = new LookupCombo(m_window.get());
        m_combo->setObjectName(QStringLiteral("usrYear"));
        m_next = new QLineEdit(m_window.get());
        layout->addWidget(m_combo);
        layout->addWidget(m_next);
    }
    // Focus only moves in an active window, so the tests on leaving and on Enter cannot start
    // before this has waited for it.
    void showWindow()
    {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

private slots:
    void init()
    {
        // Five rows, of which the empty one and the null one must not be listed: 高一, 高二, 高一
        // remain, and the tests below count three.
        m_db = std::make_unique<TestDatabase>(
            QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('高一'), (''), (NULL), ('高二'), ('高一');"));
        // Somebody has to be logged in, or showing the window leaves the list untouched.
        session().CurrentUserName = QStringLiteral("admin");
        makeWindow();
    }
    void cleanup()
    {
        m_window.reset();
        m_db.reset();
        session() = Session();
    }

    void startValues()
    {
        // Year is the list a new combo starts with, which is why tests that never call setList
        // work on tblYear.
        QCOMPARE(m_combo->list(), NameListService::List::Year);
        QVERIFY(m_combo->Enabled());
        QVERIFY(m_combo->comboBox()->isEditable());
        QCOMPARE(m_combo->comboBox()->objectName(), QStringLiteral("Combo1"));
    }

    void nobodyLoggedInLeavesTheList()
    {
        session().CurrentUserName.clear();
        // A marker put in by hand. A fill would replace it with names from the table, so finding
        // it alone proves that none took place.
        m_combo->comboBox()->addItem(QStringLiteral("设计时"));
        showWindow();
        QCOMPARE(entries(m_combo), QStringList { QStringLiteral("设计时") });
    }

    void fillsOnEveryShowing()
    {
        m_combo->setText(QStringLiteral("旧"));
        showWindow();
        // Blank and null values are skipped; duplicates and the query's order stay.
        QCOMPARE(entries(m_combo),
                 (QStringList { QStringLiteral("高一"), QStringLiteral("高二"), QStringLiteral("高一") }));
        // Filling also empties the edit field: 旧, set before the showing, is gone.
        QCOMPARE(m_combo->Text(), QString());

        m_combo->setText(QStringLiteral("高二"));
        m_db->exec(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初三')"));
        QCOMPARE(entries(m_combo).size(), 3); // not seen until the next showing
        // Hiding and showing the same window is enough for a new read; the list gains 初三 and the
        // text 高二 is dropped.
        m_window->hide();
        m_window->show();
        QCOMPARE(entries(m_combo).last(), QStringLiteral("初三"));
        QCOMPARE(m_combo->Text(), QString());
    }

    // Each list shows its own table's names, as the table has them.
    void showsTheNamesOfItsList_data()
    {
        QTest::addColumn<NameListService::List>("list");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("shown");
        // tblYear still holds the rows from init, so a combo that read the wrong table would show
        // 高一 here.
        QTest::newRow("classes") << NameListService::List::Class
                                 << "INSERT INTO tblClass (班级名称) VALUES ('二班'), (''), ('一班'), ('二班')"
                                 << QStringList { "二班", "一班", "二班" };
        QTest::newRow("subjects") << NameListService::List::Subject
                                  << "INSERT INTO tblSubject (科目) VALUES ('数学'), (NULL), ('语文')"
                                  << QStringList { "数学", "语文" };
        QTest::newRow("exams") << NameListService::List::ExamInfo
                               << "INSERT INTO tblExamInfo (考试名称) VALUES ('期末'), ('期中')"
                               << QStringList { "期末", "期中" };
    }
    void showsTheNamesOfItsList()
    {
        QFETCH(NameListService::List, list);
        QFETCH(QString, sql);
        QFETCH(QStringList, shown);
        m_db->exec(sql);
        // Set before the window is shown, since the showing reads the table of whichever list is
        // set by then.
        m_combo->setList(list);
        showWindow();
        QCOMPARE(entries(m_combo), shown);
    }

    void leavingWithAMissingText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asks");
        QTest::newRow("entry") << QStringLiteral("高二") << false;
        // The rule looks for the text as a substring of all entries joined by a bar: 高一|高二|高一. So
        // 高 counts as present, and so does 一|高, which spans the end of one entry and the start of
        // the next.
        QTest::newRow("part of an entry") << QStringLiteral("高") << false;
        QTest::newRow("across the separator") << QStringLiteral("一|高") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("missing") << QStringLiteral("高三") << true;
        // The text is 高一 with a blank after it. In the joined entries a bar or the end follows 高一,
        // never a blank, so it is not found: the text is compared untrimmed.
        QTest::newRow("other case is not found") << QStringLiteral("高一 ") << true;
    }
    void leavingWithAMissingText()
    {
        QFETCH(QString, text);
        QFETCH(bool, asks);
        showWindow();
        ScriptedMessages messages;
        QSignalSpy add(m_combo, &LookupCombo::NoDataOpenForm);
        m_combo->setFocus();
        m_combo->setText(text);
        // Queued before the focus moves, because the question comes up while setFocus is still
        // running.
        messages.answer(MessageAnswer::Yes);
        m_next->setFocus();
        QCOMPARE(messages.boxes().size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(messages.lastPrompt(), QStringLiteral("输入数据在数据库中不存在 是否要加入?"));
            QCOMPARE(messages.lastStyle(), MessageStyle::QuestionYesNo);
        }
        QCOMPARE(add.count(), asks ? 1 : 0);
        // Yes only raises NoDataOpenForm. The combo neither clears the text nor changes it,
        // whatever the answer was.
        QCOMPARE(m_combo->Text(), text);
    }

    void declinedTextIsAskedAgain()
    {
        showWindow();
        ScriptedMessages messages;
        QSignalSpy add(m_combo, &LookupCombo::NoDataOpenForm);
        m_combo->setFocus();
        m_combo->setText(QStringLiteral("高三"));
        m_next->setFocus(); // No (the unscripted answer)
        // Going back and leaving again with the same text brings the question a second time: a No
        // is not remembered, and it does not discard the text.
        m_combo->setFocus();
        m_next->setFocus();
        QCOMPARE(messages.boxes().size(), 2);
        QCOMPARE(add.count(), 0);
        QCOMPARE(m_combo->Text(), QStringLiteral("高三"));
    }

    void enterMovesAfterKeyPress()
    {
        showWindow();
        m_combo->setFocus();
        QStringList seen;
        // While true, the handler below writes 0 into the code, which cancels the key; the second
        // half of the test lets it through.
        bool cancel = true;
        connect(m_combo, &LookupCombo::KeyPress, this, [&](int& c) {
            seen << QString::number(c);
            if (cancel)
                c = 0;
        });
        QTest::keyClick(m_combo->comboBox(), Qt::Key_Return);
        // The move is queued, so the events have to run before the check. Otherwise the focus
        // would still be in the combo even if the cancel had been ignored.
        QCoreApplication::processEvents();
        QVERIFY(m_combo->comboBox()->hasFocus()); // the host cancelled Enter
        cancel = false;
        ScriptedMessages messages;
        QTest::keyClick(m_combo->comboBox(), Qt::Key_Return);
        QVERIFY(m_combo->comboBox()->hasFocus()); // queued, not yet
        QCoreApplication::processEvents();
        QVERIFY(m_next->hasFocus());
        QCOMPARE(seen, (QStringList { "13", "13" }));
        // An editable QComboBox adds its text to the list on Return by default; the three entries
        // show that this one does not.
        QCOMPARE(entries(m_combo).size(), 3); // Enter added nothing to the list
    }

    void failingReadIsShown()
    {
        ScriptedMessages messages;
        // With the column renamed the query for the names must fail in the engine.
        m_db->exec(QStringLiteral("ALTER TABLE tblYear RENAME COLUMN 年级名称 TO 名称"));
        m_combo->comboBox()->addItem(QStringLiteral("旧"));
        m_combo->DataShow();
        QCOMPARE(messages.boxes().size(), 1);
        // The engine's own words name the column it could not read.
        QVERIFY2(messages.lastPrompt().contains(QStringLiteral("年级名称")), qPrintable(messages.lastPrompt()));
        QCOMPARE(messages.boxes().last().title, AppBanner());
        // The old entry is still there: a failed read leaves the list as it was instead of
        // emptying it.
        QCOMPARE(entries(m_combo), QStringList { QStringLiteral("旧") });
    }

    // The box keeps its one-line height whatever its host asks, and its combo fills it.
    void heightIsFixed()
    {
        showWindow();
        const int own = m_combo->height();
        QVERIFY(own > m_combo->fontMetrics().height());
        // One size too tall and one too low, so that both directions are refused while the width
        // of 300 is accepted.
        m_combo->resize(300, 2 * own);
        QCOMPARE(m_combo->height(), own);
        m_combo->resize(300, 2);
        QCOMPARE(m_combo->height(), own);
        QCOMPARE(m_combo->comboBox()->geometry(), m_combo->rect());
    }
};

QTEST_MAIN(TestUsrCombo)
#include "tst_lookupcombo.moc"
