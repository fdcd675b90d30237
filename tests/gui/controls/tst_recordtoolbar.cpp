// SPDX-License-Identifier: GPL-3.0-or-later
// The record toolbar: every transition of its three states, events raised before the state
// changes, the save verdict, the delete gate and question, closing its host, its layout.

#include "core/app/Banner.h"
#include "core/app/Session.h"
#include "core/db/DbError.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RecordToolbar.h"
#include "tests/support/ScriptedMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {

// The order is part of the test: it is the expected order from left to right, and position n in
// this list is digit n of the enabled patterns below.
const QStringList kButtons { QStringLiteral("IsBAddNew"), QStringLiteral("IsBEdit"),   QStringLiteral("IsBDelData"),
                             QStringLiteral("IsBSave"),   QStringLiteral("IsBCancel"), QStringLiteral("IsBClose") };

// "1" for an enabled button, "0" for a disabled one ("-" for a missing one), in the toolbar's
// order.
QString enabledPattern(const RecordToolbar& bar)
{
    QString s;
    for (const QString& name : kButtons) {
        const QPushButton* b = bar.button(name);
        // A missing button becomes a character of its own, so the comparison fails with a readable
        // pattern instead of a null pointer being followed.
        s += !b ? QLatin1Char('-') : b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return s;
}

} // namespace

class TestUsrBar : public QObject
{
    Q_OBJECT

private slots:
    // Level 1 is the one that may delete, so the tests on the other buttons never meet the refusal
    // box. deleteGate sets its own level after this.
    void init() { session().CurrentUserLevel = QStringLiteral("1"); }
    void cleanup() { session() = Session(); }

    // The six buttons read 新增 编辑 删除 保存 取消 关闭 from left to right, side by side without
    // overlapping, each wide enough for its caption; the toolbar holds them all and ends where
    // the last one ends, whatever size its host gives it.
    void layout()
    {
        RecordToolbar bar;
        bar.show();
        // Taken as the reference: a larger and a smaller size are then asked for, and neither may
        // change it.
        const QSize own = bar.size();
        bar.resize(900, 400);
        QCOMPARE(bar.size(), own);
        bar.resize(10, 10);
        QCOMPARE(bar.size(), own);

        // Children are found in the order they were created, not the order on screen, hence the
        // sort by x before the names are compared.
        QList<QPushButton*> buttons = bar.findChildren<QPushButton*>(Qt::FindDirectChildrenOnly);
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        QStringList names, captions;
        for (QPushButton* b : buttons) {
            names << b->objectName();
            captions << b->text();
            QVERIFY2(bar.rect().contains(b->geometry()), qPrintable(b->objectName()));
            QVERIFY2(b->fontMetrics().horizontalAdvance(b->text()) < b->width(), qPrintable(b->objectName()));
        }
        QCOMPARE(names, kButtons);
        QCOMPARE(captions, (QStringList { "新增", "编辑", "删除", "保存", "取消", "关闭" }));
        for (int i = 1; i < buttons.size(); ++i)
            QVERIFY2(buttons[i - 1]->geometry().right() < buttons[i]->x(), qPrintable(names[i]));
        // QRect::right() is the last pixel inside, left + width - 1, so 1 is added to get the edge
        // that must meet the toolbar's width.
        QCOMPARE(buttons.last()->geometry().right() + 1, bar.width());
    }

    void transitions_data()
    {
        // Each row is a series of clicks and the result expected after the last one. State 0 is at
        // rest, 1 follows an add and 2 an edit. In the pattern, 111011 means that only 保存 is off,
        // and 000111 that only 保存, 取消 and 关闭 are on.
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("enabled"); // 新增 编辑 删除 保存 取消 关闭

        QTest::newRow("start") << QStringList {} << 0 << "111011";
        // 取消 is enabled at rest as well, so this click is a legal one and must change nothing.
        QTest::newRow("cancel at start") << QStringList { "cancel" } << 0 << "111011";
        QTest::newRow("add") << QStringList { "add" } << 1 << "000111";
        QTest::newRow("edit") << QStringList { "edit" } << 2 << "000111";
        QTest::newRow("add, cancel") << QStringList { "add", "cancel" } << 0 << "111011";
        QTest::newRow("edit, cancel") << QStringList { "edit", "cancel" } << 0 << "111011";
        QTest::newRow("add, refused save") << QStringList { "add", "save:no" } << 1 << "000111";
        QTest::newRow("add, refused, saved") << QStringList { "add", "save:no", "save:yes" } << 0 << "111011";
        QTest::newRow("edit, saved") << QStringList { "edit", "save:yes" } << 0 << "111011";
        QTest::newRow("edit, refused save") << QStringList { "edit", "save:no" } << 2 << "000111";
        // A host that never calls SaveStatic leaves the toolbar in its state, the same as a
        // refusal does.
        QTest::newRow("save without verdict") << QStringList { "add", "save" } << 1 << "000111";
        QTest::newRow("delete") << QStringList { "delete" } << 0 << "111011";
        // The lock does not turn the button off at once, as the loop below checks that 新增 is
        // enabled before clicking it. The click then leaves state 0 and turns the first digit to
        // 0.
        QTest::newRow("add locked") << QStringList { "lock", "add" } << 0 << "011011";
        // A locked add does not stand in the way of an edit, which still leads to state 2.
        QTest::newRow("add locked, edit") << QStringList { "lock", "add", "edit" } << 2 << "000111";
    }
    void transitions()
    {
        QFETCH(QStringList, clicks);
        QFETCH(int, state);
        QFETCH(QString, enabled);
        ScriptedMessages messages;
        RecordToolbar bar;
        int verdict = -1; // -1: the host does not call SaveStatic
        // Plays the host: it gives its verdict from inside the Save signal, or none at all when
        // verdict is -1.
        connect(&bar, &RecordToolbar::Save, this, [&] {
            if (verdict >= 0)
                bar.SaveStatic(verdict == 1);
        });
        for (const QString& c : clicks) {
            if (c == QLatin1String("lock")) {
                bar.AddNewEnable();
                continue;
            }
            // The part after the colon is the verdict and the part before it names the button:
            // save:no gives verdict 0 and a click on IsBSave.
            verdict = c == QLatin1String("save:yes") ? 1 : c == QLatin1String("save:no") ? 0 : -1;
            const QString name = c.section(QLatin1Char(':'), 0, 0);
            const QString button = name == QLatin1String("add") ? QStringLiteral("IsBAddNew")
                : name == QLatin1String("edit")                 ? QStringLiteral("IsBEdit")
                : name == QLatin1String("delete")               ? QStringLiteral("IsBDelData")
                : name == QLatin1String("save")                 ? QStringLiteral("IsBSave")
                                                                : QStringLiteral("IsBCancel");
            // click() on a disabled button does nothing and says nothing, so without this check a
            // wrong series could pass by accident.
            QVERIFY2(bar.button(button)->isEnabled(), qPrintable(c));
            bar.button(button)->click();
        }
        QCOMPARE(bar.CurrentSate(), state);
        QCOMPARE(enabledPattern(bar), enabled);
        QVERIFY(messages.boxes().isEmpty());
    }

    void hostSeesTheOldState()
    {
        RecordToolbar bar;
        QStringList seen;
        connect(&bar, &RecordToolbar::AddNew, this,
                [&] { seen << QStringLiteral("AddNew %1").arg(bar.CurrentSate()); });
        connect(&bar, &RecordToolbar::Edit, this, [&] { seen << QStringLiteral("Edit %1").arg(bar.CurrentSate()); });
        connect(&bar, &RecordToolbar::Cancel, this,
                [&] { seen << QStringLiteral("Cancel %1").arg(bar.CurrentSate()); });
        // Writes down the state and whether 保存 is still enabled at the moment the host is told,
        // before it answers. Save 1 1 thus means saving an added record with the button not yet
        // switched off.
        connect(&bar, &RecordToolbar::Save, this, [&] {
            seen << QStringLiteral("Save %1 %2")
                        .arg(bar.CurrentSate())
                        .arg(bar.button(QStringLiteral("IsBSave"))->isEnabled());
            bar.SaveStatic(true);
        });
        bar.button(QStringLiteral("IsBAddNew"))->click();
        bar.button(QStringLiteral("IsBSave"))->click();
        bar.button(QStringLiteral("IsBEdit"))->click();
        bar.button(QStringLiteral("IsBSave"))->click();
        bar.button(QStringLiteral("IsBEdit"))->click();
        bar.button(QStringLiteral("IsBCancel"))->click();
        // Each event carries the state it started from, not the one it leads to. The 0 in both
        // Edit entries also shows that SaveStatic(true) had brought the toolbar back to rest.
        QCOMPARE(seen, (QStringList { "AddNew 0", "Save 1 1", "Edit 0", "Save 2 1", "Edit 0", "Cancel 2" }));
    }

    void deleteGate_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("2") << "2" << false;
        QTest::newRow("3") << "3" << false;
        // No level at all is treated like a level that may not delete.
        QTest::newRow("nobody") << "" << false;
    }
    void deleteGate()
    {
        QFETCH(QString, level);
        QFETCH(bool, allowed);
        session().CurrentUserLevel = level;
        ScriptedMessages messages;
        RecordToolbar bar;
        QSignalSpy deleted(&bar, &RecordToolbar::DelData);
        bar.button(QStringLiteral("IsBDelData"))->click();
        // The gate stands before the signal: when the level is refused the host never hears of the
        // click and gets a message box in its place.
        QCOMPARE(deleted.count(), allowed ? 1 : 0);
        if (allowed) {
            QVERIFY(messages.boxes().isEmpty());
        } else {
            QCOMPARE(messages.prompts(), QStringList { QStringLiteral("你没有权限删除") });
            QCOMPARE(messages.lastStyle(), MessageStyle::Information);
            QCOMPARE(messages.boxes().last().title, AppBanner());
        }
        // Allowed or refused, a delete leaves the toolbar at rest.
        QCOMPARE(enabledPattern(bar), QStringLiteral("111011"));
    }

    void deleteQuestion()
    {
        ScriptedMessages messages;
        RecordToolbar bar;
        // An empty description means there is nothing to ask about: the answer is true and no box
        // appears.
        QVERIFY(bar.DelInfo(QString()));
        QVERIFY(messages.boxes().isEmpty());

        // The answer has to be scripted before the call, since DelInfo returns only once the
        // question is answered.
        messages.answer(MessageAnswer::No);
        QVERIFY(!bar.DelInfo(QStringLiteral("名称:一班")));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("您确定要删除 名称:一班 的信息?"));
        QCOMPARE(messages.lastStyle(), MessageStyle::QuestionYesNo);
        messages.answer(MessageAnswer::Yes);
        QVERIFY(bar.DelInfo(QStringLiteral("名称:一班")));
    }

    void closeClosesTheHost()
    {
        // A child of the main window: CloseForm, then its frame closes.
        QMdiArea area;
        auto* host = new MdiChild;
        auto* bar = new RecordToolbar(host);
        // addSubWindow wraps the host in a frame that then belongs to the area. The toolbar has to
        // close this frame; closing only the host's own widget would leave an empty frame behind.
        QMdiSubWindow* frame = area.addSubWindow(host);
        area.show();
        frame->show();
        QStringList seen;
        connect(bar, &RecordToolbar::CloseForm, this,
                [&] { seen << QStringLiteral("CloseForm %1").arg(frame->isVisible()); });
        connect(host, &MdiChild::closeRequested, this, [&] { seen << QStringLiteral("closeRequested"); });
        // Put into the edit state first, to show that 关闭 works there and asks nothing of the
        // state.
        bar->button(QStringLiteral("IsBEdit"))->click();
        bar->button(QStringLiteral("IsBClose"))->click();
        // CloseForm 1 says that the frame was still visible when the signal came, so a host can do
        // its last work before closeRequested and the closing follow.
        QCOMPARE(seen, (QStringList { "CloseForm 1", "closeRequested" }));
        QVERIFY(!frame->isVisible());

        // Any other window closes itself.
        QWidget window;
        auto* bar2 = new RecordToolbar(&window);
        window.show();
        bar2->button(QStringLiteral("IsBClose"))->click();
        QVERIFY(!window.isVisible());
    }

    void showingBringsTheBanner()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("班级信息管理"));
        // Owned by the window, which it finds through its parent; nothing else connects the two.
        // Showing the window is enough for the banner to be added to the title.
        new RecordToolbar(&window);
        window.show();
        QCOMPARE(window.windowTitle(), QStringLiteral("班级信息管理-") + AppBanner());
    }

    void failedHandlerKeepsTheState()
    {
        ScriptedMessages messages;
        RecordToolbar bar;
        // The exception leaves the handler through the signal. The toolbar has to catch it and
        // show it, as Qt does not support exceptions travelling through its event handling.
        connect(&bar, &RecordToolbar::Save, this,
                [] { throw DbError(DbError::Kind::Constraint, QStringLiteral("UNIQUE constraint failed")); });
        bar.button(QStringLiteral("IsBAddNew"))->click();
        bar.button(QStringLiteral("IsBSave"))->click();
        // Still in the add state, so 保存 can be pressed again once the cause is put right.
        QCOMPARE(bar.CurrentSate(), 1);
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY(messages.lastPrompt().contains(QStringLiteral("UNIQUE constraint failed")));
    }
};

QTEST_MAIN(TestUsrBar)
#include "tst_recordtoolbar.moc"
