// SPDX-License-Identifier: GPL-3.0-or-later
// The text input control: focus colour, select-all and Enter per isStyle, the order of
// EnterClick, KeyPress and the move to the next field, the digits-only mode, the minimum
// height, and the events passed through from the inner box.

#include "core/app/Banner.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// Types each character as a key press with that text (keyClicks can only type Latin-1).
void typeText(QWidget* w, const QString& text)
{
    // Characters below 128 get their real key code, because asciiToKey works on a single char.
    // Others go out as Key_unknown and travel in the event's text alone: U+5206 arrives as the
    // text "分" with no usable key code. A control that filtered by key code instead of text would
    // miss them.
    for (const QChar c : text) {
        const Qt::Key key = c.unicode() < 128 ? QTest::asciiToKey(char(c.unicode())) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, w, key, QString(c), Qt::NoModifier);
    }
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and once per row where a slot has a
// matching _data function. So a test starts with two new fields, m_a above m_b, and no properties
// or connections left over from the one before.
class TestUsrText : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Both fields are children of m_window and die with it, so these pointers are valid only
    // between init and the reset of the window.
    TextField* m_a = nullptr;
    TextField* m_b = nullptr;

    // Key and mouse events are sent to this inner edit because it, not the surrounding TextField,
    // holds the keyboard focus.
    QLineEdit* boxOf(TextField* t) { return RequiredChild<QLineEdit>(t, QStringLiteral("txtText1")); }

private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        // The order of creation matters: m_a before m_b makes m_b the next field in the tab order,
        // which the Tab and Enter tests count on.
        m_a = new TextField(m_window.get());
        m_a->setObjectName(QStringLiteral("UsrText1"));
        m_b = new TextField(m_window.get());
        m_b->setObjectName(QStringLiteral("UsrText2"));
        layout->addWidget(m_a);
        layout->addWidget(m_b);
        m_window->show();
        m_window->activateWindow();
        // Focus is delivered only in an active window, so without this wait the hasFocus checks
        // and the focus events would depend on timing.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void startValues()
    {
        TextField t;
        QCOMPARE(t.isStyle(), 2);
        QCOMPARE(t.isColorGetFocus(), QColor(236, 231, 222));
        QVERIFY(t.isChangeColorGetFocus());
        QVERIFY(!t.isNumber());
        QVERIFY(t.lineEdit());
        QCOMPARE(t.lineEdit()->objectName(), QStringLiteral("txtText1"));

        // A layout saved without any key reads back as the defaults, "Text1" included.
        t.ReadProperties({});
        // "Text1" stands in for a missing key on reading. A field that has just been built is
        // empty, as the last check of enterOrder shows.
        QCOMPARE(t.Text(), QStringLiteral("Text1"));
        QCOMPARE(t.Appearance(), 1);
        QCOMPARE(t.Alignment(), 0);
        QCOMPARE(t.BackColor(), TextField::SystemWindowColor());
        const QVariantMap saved = t.WriteProperties();
        // IsNumber is written even while it has its default value, so a saved layout states it
        // explicitly.
        QVERIFY(saved.contains(QStringLiteral("IsNumber")));
        t.ReadProperties({ { QStringLiteral("IsNumber"), true }, { QStringLiteral("Alignment"), 2 } });
        QVERIFY(t.isNumber());
        QCOMPARE(t.Alignment(), 2);
    }

    void focusSelectsAndColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("selects");
        // Together with enterOrder_data this fixes the meaning of the styles: 0 only moves on
        // Enter, 1 only selects on focus, 2 does both, and an unknown value such as 7 or 9 does
        // neither.
        QTest::newRow("0: no select") << 0 << false;
        QTest::newRow("1: select") << 1 << true;
        QTest::newRow("2: select") << 2 << true;
        QTest::newRow("7: neither") << 7 << false;
    }
    void focusSelectsAndColours()
    {
        QFETCH(int, style);
        QFETCH(bool, selects);
        m_b->setIsStyle(style);
        m_b->setText(QStringLiteral("张三"));
        m_b->setBackColor(Qt::red); // a host colour is not what the box returns to
        m_a->setFocus();
        // A real Tab press matters here. QLineEdit selects its whole text by itself when Tab
        // brings the focus, so the rows for 0 and 7 prove that the control does not leave that
        // selection in place.
        QTest::keyClick(boxOf(m_a), Qt::Key_Tab);
        QVERIFY(boxOf(m_b)->hasFocus());
        QCOMPARE(boxOf(m_b)->selectedText(), selects ? QStringLiteral("张三") : QString());
        QCOMPARE(m_b->BackColor(), QColor(236, 231, 222));
        QTest::keyClick(boxOf(m_b), Qt::Key_Backtab);
        QVERIFY(boxOf(m_a)->hasFocus());
        QCOMPARE(m_b->BackColor(), TextField::SystemWindowColor());
    }

    void noFocusColourWhenOff()
    {
        m_b->setIsChangeColorGetFocus(false);
        m_b->setBackColor(Qt::yellow);
        m_b->setFocus();
        // With the flag on, the focus would have replaced yellow by 236, 231, 222.
        QCOMPARE(m_b->BackColor(), QColor(Qt::yellow));
    }

    void enterOrder_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("moves");
        QTest::newRow("0 moves") << 0 << true;
        QTest::newRow("1 stays") << 1 << false;
        QTest::newRow("2 moves") << 2 << true;
        QTest::newRow("9 stays") << 9 << false;
    }
    void enterOrder()
    {
        QFETCH(int, style);
        QFETCH(bool, moves);
        m_a->setIsStyle(style);
        m_a->setFocus();
        QStringList seen;
        connect(m_a, &TextField::EnterClick, this, [&] { seen << QStringLiteral("EnterClick"); });
        // The host receives the character code by reference. Return arrives as 13, and the second
        // number is 1 while the box still has the focus.
        connect(m_a, &TextField::KeyPress, this, [&](int& c) {
            // The move is queued: the box still has the focus while the host handles the key.
            seen << QStringLiteral("KeyPress %1 %2").arg(c).arg(boxOf(m_a)->hasFocus());
        });
        connect(m_b, &TextField::GotFocus, this, [&] { seen << QStringLiteral("moved"); });
        QTest::keyClick(boxOf(m_a), Qt::Key_Return);
        // The queued move runs here; without it, the rows that move would still find the focus in
        // m_a.
        QCoreApplication::processEvents();
        QStringList expected { QStringLiteral("EnterClick"), QStringLiteral("KeyPress 13 1") };
        if (moves)
            expected << QStringLiteral("moved");
        QCOMPARE(seen, expected);
        QCOMPARE(boxOf(m_b)->hasFocus(), moves);
        QCOMPARE(m_a->Text(), QString()); // Enter types nothing
    }

    void digitsOnly_data()
    {
        QTest::addColumn<QChar>("typed");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("digit") << QChar('7') << true;
        QTest::newRow("point") << QChar('.') << true;
        QTest::newRow("letter") << QChar('a') << false;
        QTest::newRow("minus") << QChar('-') << false;
        QTest::newRow("space") << QChar(' ') << false;
        QTest::newRow("chinese") << QChar(u'分') << false;
    }
    void digitsOnly()
    {
        QFETCH(QChar, typed);
        QFETCH(bool, allowed);
        // This must exist before the key is typed. It records the refusal and answers it, where a
        // real modal box would block the test.
        ScriptedMessages messages;
        m_a->setIsNumber(true);
        m_a->setText(QStringLiteral("1.5"));
        m_a->setFocus();
        // The default style 2 selects everything on focus, so a typed 7 would replace "1.5".
        // Placing the cursor at the end without a selection makes it "1.57".
        boxOf(m_a)->end(false);
        typeText(boxOf(m_a), QString(typed));
        if (allowed) {
            // Each character is judged on its own, not the number as a whole: a second point is
            // accepted and gives "1.5.".
            QCOMPARE(m_a->Text(), QStringLiteral("1.5") + typed);
            QVERIFY(messages.boxes().isEmpty());
        } else {
            QCOMPARE(m_a->Text(), QStringLiteral("1.5"));
            QCOMPARE(messages.boxes().size(), 1);
            QCOMPARE(messages.lastPrompt(), QStringLiteral("这里只能输入数字"));
            QCOMPARE(messages.lastStyle(), MessageStyle::Plain);
            QCOMPARE(messages.boxes().last().title, AppTitle());
        }
    }

    // The refusal names the field it is about, where the window gave it a name.
    void aRefusalNamesTheField()
    {
        ScriptedMessages messages;
        m_a->setIsNumber(true);
        // Without a field name the prompt is the general one that digitsOnly expects.
        m_a->setFieldName(QStringLiteral("年龄"));
        m_a->setFocus();
        typeText(boxOf(m_a), QStringLiteral("x"));
        QCOMPARE(messages.prompts(), QStringList { QStringLiteral("“年龄”只能输入数字") });
    }

    void digitsOnlyLetsControlKeysAndProgramTextPass()
    {
        ScriptedMessages messages;
        m_a->setIsNumber(true);
        m_a->setText(QStringLiteral("abc-1")); // the program's own text is not filtered
        QCOMPARE(m_a->Text(), QStringLiteral("abc-1"));
        m_a->setFocus();
        // Dropping the selection again lets Backspace remove just the final 1 and not the whole
        // text.
        boxOf(m_a)->end(false);
        QTest::keyClick(boxOf(m_a), Qt::Key_Backspace);
        QTest::keyClick(boxOf(m_a), Qt::Key_Return);
        QCOMPARE(m_a->Text(), QStringLiteral("abc-"));
        QVERIFY(messages.boxes().isEmpty());
    }

    void hostChangesOrCancelsTheCharacter()
    {
        ScriptedMessages messages;
        m_a->setIsNumber(true);
        // The host's handler runs before the digits filter, and the filter sees what the handler
        // left in c. Of "1xo", the x becomes 0 and vanishes silently, the o becomes '0' and
        // passes, which leaves "10".
        connect(m_a, &TextField::KeyPress, this, [](int& c) {
            if (c == 'x')
                c = 0; // cancelled by the host: no refusal on top
            else if (c == 'o')
                c = '0'; // changed by the host: the new character is typed
        });
        m_a->setFocus();
        QTest::keyClicks(boxOf(m_a), QStringLiteral("1xo"));
        QCOMPARE(m_a->Text(), QStringLiteral("10"));
        QVERIFY(messages.boxes().isEmpty());
    }

    // Squeezed, the box still shows a whole line; given more height, it takes it, and its
    // edit fills it.
    void height()
    {
        // A height of 2 is far below one line of text, so the field's own minimum has to win.
        m_a->resize(200, 2);
        QVERIFY(m_a->height() > m_a->fontMetrics().height());
        // From here m_a and m_b dangle. The reset in cleanup then finds an empty pointer and does
        // nothing.
        m_window.reset();
        TextField t;
        t.show();
        const int tall = 3 * t.height();
        t.resize(200, tall);
        QCOMPARE(t.height(), tall);
        // Equal rectangles mean that no margin remains between the control and its edit.
        QCOMPARE(t.lineEdit()->geometry(), t.rect());
    }

    void eventsPassThrough()
    {
        QStringList seen;
        connect(m_a, &TextField::MouseDown, this,
                [&](int& b, int&, float&, float&) { seen << QStringLiteral("down%1").arg(b); });
        connect(m_a, &TextField::MouseUp, this,
                [&](int& b, int&, float&, float&) { seen << QStringLiteral("up%1").arg(b); });
        connect(m_a, &TextField::Click, this, [&] { seen << QStringLiteral("click"); });
        connect(m_a, &TextField::DblClick, this, [&] { seen << QStringLiteral("dbl"); });
        connect(m_a, &TextField::KeyDown, this,
                [&](int& k, int& s) { seen << QStringLiteral("keydown%1/%2").arg(k).arg(s); });
        connect(m_a, &TextField::KeyUp, this, [&](int& k, int&) { seen << QStringLiteral("keyup%1").arg(k); });
        QTest::mouseClick(boxOf(m_a), Qt::LeftButton);
        QTest::mouseDClick(boxOf(m_a), Qt::LeftButton);
        QTest::keyClick(boxOf(m_a), Qt::Key_A, Qt::ShiftModifier);
        // Only the first three entries have a fixed place. The double click adds mouse entries of
        // its own, so later events are looked up with contains.
        QCOMPARE(seen.mid(0, 3),
                 (QStringList { QStringLiteral("down1"), QStringLiteral("up1"), QStringLiteral("click") }));
        QVERIFY(seen.contains(QStringLiteral("dbl")));
        // 65 is the key code of A and 1 is the Shift bit in the second argument.
        QVERIFY(seen.contains(QStringLiteral("keydown65/1")));
        QVERIFY(seen.contains(QStringLiteral("keyup65")));
        QCOMPARE(m_a->Text().toUpper(), QStringLiteral("A"));

        // A key the host sets to 0 in KeyDown is swallowed.
        connect(m_a, &TextField::KeyDown, this, [](int& k, int&) { k = 0; });
        QTest::keyClick(boxOf(m_a), Qt::Key_B);
        QCOMPARE(m_a->Text().toUpper(), QStringLiteral("A"));
    }

    void lostFocusIsTheHostsEvent()
    {
        // The focus is parked in m_b before the counters are connected, so exactly one arrival and
        // one departure are counted.
        m_b->setFocus();
        int got = 0;
        int lost = 0;
        connect(m_a, &TextField::GotFocus, this, [&] { ++got; });
        connect(m_a, &TextField::LostFocus, this, [&] { ++lost; });
        m_a->setFocus();
        m_b->setFocus();
        QCOMPARE(got, 1);
        QCOMPARE(lost, 1);
    }
};

// The macro supplies main with the QApplication that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestUsrText)
#include "tst_textfield.moc"
