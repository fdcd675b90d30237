// SPDX-License-Identifier: GPL-3.0-or-later
// The window helpers: twips, the banner on every caption, fitting a child into the main
// window, the required-field check, the class combos, topmost, the real message and input
// boxes with their answers, GuardDb and the permission check.

#include "core/app/Banner.h"
#include "core/app/Permissions.h"
#include "core/app/Session.h"
#include "core/db/DbError.h"
#include "gui/controls/AppIcon.h"
#include "gui/controls/ClassCombos.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RequiredFields.h"
#include "gui/controls/TextField.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

#include <functional>

namespace {

// Acts on the modal dialog that is about to be shown, once it is up.
void whenModal(std::function<void(QWidget*)> act)
{
    // The zero timer fires once an event loop runs, which here is the loop inside the blocking
    // dialog call. So whenModal has to come before that call. The callback is copied into the
    // timer, while locals it captures by reference stay alive because the caller is still waiting
    // in the dialog.
    QTimer::singleShot(0, qApp, [act] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        act(QApplication::activeModalWidget());
    });
}

} // namespace

// The tests share two process-wide objects, outsideWorld() and session(). Windows, databases and
// message scripts are locals of a test, so only those two need putting back between tests.
class TestWindowSupport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        // Both are replaced by default-built values even when a test failed halfway, so a changed
        // user level cannot reach the next test.
        outsideWorld() = OutsideWorld();
        session() = Session();
    }

    void twips()
    {
        QWidget w;
        // A twip is 1/1440 inch, so 1440 of them equal the logical dots per inch. At 96 dpi that
        // is 96 pixels, and 720 twips are 48.
        QCOMPARE(TwipsToPixelsX(1440, &w), w.logicalDpiX());
        QCOMPARE(TwipsToPixelsY(720, &w), qRound(w.logicalDpiY() / 2.0));
        QCOMPARE(PixelsToTwipsX(w.logicalDpiX(), &w), 1440);
        // At 96 dpi a pixel is 15 twips, so 4935 becomes 329 pixels and comes back exactly. A
        // value that is no multiple of 15 would come back rounded.
        QCOMPARE(PixelsToTwipsX(TwipsToPixelsX(4935, &w), &w), 4935);

        // A design's places and sizes, and a label set level with its input's text.
        ResizeTwips(&w, 2880, 1440);
        QCOMPARE(w.size(), QSize(2 * w.logicalDpiX(), w.logicalDpiY()));
        auto* input = new QLineEdit(&w);
        PlaceTwips(input, 1440, 720, 1440, 300);
        QCOMPARE(input->geometry(),
                 QRect(TwipsToPixelsX(1440, &w), TwipsToPixelsY(720, &w), w.logicalDpiX(), TwipsToPixelsY(300, &w)));
        QLabel* label = PlaceLabelBeside(&w, QStringLiteral("学号"), 150, 720);
        // The label is asked for at 720 but lands at 765. The added 45 twips, 3 pixels at 96 dpi,
        // bring it level with the text inside an input placed at 720.
        QCOMPARE(label->pos(), QPoint(TwipsToPixelsX(150, &w), TwipsToPixelsY(765, &w)));
        QCOMPARE(label->text(), QStringLiteral("学号"));
    }

    // The resource lives in a static library; a program that lost it would show no icon.
    void programIconIsCompiledIn()
    {
        const QIcon icon = AppIcon();
        for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
            // An icon can scale a larger image down, so the pixmap size alone would not prove that
            // this size is present. availableSizes does, and the message names the size that
            // failed.
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            QCOMPARE(icon.pixmap(size).size(), QSize(size, size));
        }
    }

    void bannerOnEveryCaption()
    {
        // This window is never shown: the banner must reach hidden top-level windows too.
        QWidget login;
        login.setWindowTitle(QStringLiteral("用户登录"));
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Veltrane"));
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        auto* child = new QWidget;
        child->setWindowTitle(QStringLiteral("成绩查询"));
        QMdiSubWindow* frame = area->addSubWindow(child);
        main.show();
        frame->show();

        // The second call checks that the suffix is not added twice.
        ApplyTitleBanner();
        ApplyTitleBanner();
        const QString suffix = QStringLiteral("-") + AppBanner();
        QCOMPARE(login.windowTitle(), QStringLiteral("用户登录") + suffix);
        QCOMPARE(main.windowTitle(), QStringLiteral("Veltrane") + suffix);
        QCOMPARE(child->windowTitle(), QStringLiteral("成绩查询") + suffix);
        // A subwindow takes its title from the widget inside it, so stamping both must still leave
        // a single suffix on the frame.
        QCOMPARE(frame->windowTitle(), QStringLiteral("成绩查询") + suffix);

        QWidget later;
        // A title that already contains the banner stays as it is, even with the banner at the
        // front and not as a suffix.
        later.setWindowTitle(AppBanner() + QStringLiteral(" 已有"));
        QWidget later2;
        later2.setWindowTitle(QStringLiteral("学生信息查找"));
        // Windows made after an earlier call get their suffix from the next one.
        ApplyTitleBanner();
        QCOMPARE(later.windowTitle(), AppBanner() + QStringLiteral(" 已有"));
        QCOMPARE(later2.windowTitle(), QStringLiteral("学生信息查找") + suffix);
    }

    void fillMdiClient()
    {
        QMainWindow main;
        auto* area = new QMdiArea;
        main.setCentralWidget(area);
        main.resize(900, 700);
        // The main window is shown first so that the layout has given the MDI viewport its real
        // size before the child is fitted to it.
        main.show();
        auto* child = new QWidget;
        child->setWindowTitle(QStringLiteral("考试信息管理"));
        QMdiSubWindow* frame = area->addSubWindow(child);
        // A small starting size makes sure that the geometry checked below comes from
        // FillMdiClient.
        frame->resize(100, 80);
        // The call takes the inner widget and resizes the subwindow around it. It comes before
        // show, so the size must also survive the frame being shown.
        FillMdiClient(child);
        frame->show();
        QCOMPARE(frame->geometry(), QRect(QPoint(0, 0), area->viewport()->size()));
        QVERIFY(child->windowTitle().endsWith(AppBanner()));
    }

    void requiredFields()
    {
        ScriptedMessages messages;
        QWidget window;
        RequiredFields required(&window);
        auto* layout = new QVBoxLayout(&window);
        auto* combo = new QComboBox(&window);
        combo->setEditable(true);
        required.add(combo);
        auto* first = new TextField(&window);
        first->setObjectName(QStringLiteral("UsrText1"));
        auto* second = new QLineEdit(&window);
        second->setObjectName(QStringLiteral("txtName"));
        auto* blanks = new TextField(&window);
        // Blanks count as filled in: this field never triggers the refusal, and neither does the
        // single space given to first at the end.
        blanks->setText(QStringLiteral("  "));
        required.add(blanks);
        for (QWidget* w : std::initializer_list<QWidget*> { combo, first, second, blanks })
            layout->addWidget(w);
        window.show();

        // Only an empty combo box is required: combos are never examined.
        QVERIFY(required.check());
        QVERIFY(messages.boxes().isEmpty());

        required.add(first);
        required.add(second);
        // Two fields are empty, yet one message appears: the check stops at the first empty field
        // and puts the focus there.
        QVERIFY(!required.check());
        QCOMPARE(messages.prompts(), QStringList { QStringLiteral("必填项,不允许为空!") });
        QCOMPARE(messages.lastStyle(), MessageStyle::Information);
        // The test does not wait for the window to become active, so the application may have no
        // focus widget. The window still remembers which child would get the focus. For a
        // TextField that is its inner edit.
        QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : window.focusWidget(), first->lineEdit());

        // The tab order is the window's order.
        QWidget::setTabOrder(second, first);
        QWidget::setTabOrder(combo, second);
        messages.clear();
        QVERIFY(!required.check());
        QCOMPARE(messages.boxes().size(), 1);
        QCOMPARE(window.focusWidget(), second);

        second->setText(QStringLiteral("x"));
        first->setText(QStringLiteral(" "));
        QVERIFY(required.check());
    }

    void classCombos()
    {
        {
            // With no class in the table, the list holds just the entry for all classes, and the
            // old item is gone. The block closes this empty database before the next one is
            // opened.
            TestDatabase db;
            QComboBox combo;
            combo.setEditable(true);
            combo.addItem(QStringLiteral("旧"));
            FillClassComboWithAll(&combo);
            QCOMPARE(combo.count(), 1);
            QCOMPARE(combo.itemText(0), QStringLiteral("全部班级"));
            QCOMPARE(combo.currentText(), QStringLiteral("全部班级"));
        }
        TestDatabase db(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班');"));
        QComboBox combo;
        combo.setEditable(true);
        combo.setEditText(QStringLiteral("旧"));
        FillClassCombo(&combo);
        QCOMPARE(combo.count(), 2);
        QCOMPARE(combo.itemText(1), QStringLiteral("二班"));
        // Filling also clears whatever was typed in the edit part, so no class is chosen in
        // advance.
        QCOMPARE(combo.currentText(), QString());
        FillClassComboWithAll(&combo);
        // Two classes plus the leading entry give 3. If the refill did not clear the list first,
        // it would be 5.
        QCOMPARE(combo.count(), 3);
        QCOMPARE(combo.currentText(), QStringLiteral("全部班级"));
    }

    void topMost()
    {
        QWidget w;
        w.show();
        // The second argument is a code: -1 sets the flag, -2 removes it, and another value such
        // as 5 leaves it as it was.
        SetTopMost(&w, -1);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // Qt hides a visible window when its flags change, so the helper has to show it again.
        QVERIFY(w.isVisible());
        SetTopMost(&w, 5);
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        SetTopMost(&w, -2);
        QVERIFY(!(w.windowFlags() & Qt::WindowStaysOnTopHint));
    }

    void realMessageBoxes()
    {
        QTranslator zh;
        // The standard button texts come from Qt's own translation, which must be installed before
        // a box is built.
        QVERIFY(zh.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&zh);

        QString yesText;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // The texts and the icon are copied out while the box is open, since the box need not
            // outlive the ShowMessage call.
            yesText = box->button(QMessageBox::Yes)->text();
            title = box->windowTitle();
            icon = box->icon();
            box->button(QMessageBox::Yes)->click();
        });
        QCOMPARE(ShowMessage(QStringLiteral("删除?"), MessageStyle::QuestionYesNo), MessageAnswer::Yes);
        QCOMPARE(yesText, QStringLiteral("是(&Y)"));
        QCOMPARE(title, AppBanner());
        QCOMPARE(icon, QMessageBox::Question);

        whenModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click(); });
        QCOMPARE(ShowMessage(QStringLiteral("删除?"), MessageStyle::QuestionYesNo), MessageAnswer::No);

        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(ShowMessage(QStringLiteral("删除用户?"), MessageStyle::QuestionOkCancel), MessageAnswer::Cancel);

        whenModal([](QWidget* w) { qobject_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click(); });
        QCOMPARE(ShowMessage(QStringLiteral("删除用户?"), MessageStyle::QuestionOkCancel), MessageAnswer::Ok);

        QString okText;
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            okText = box->button(QMessageBox::Ok)->text();
            icon = box->icon();
            title = box->windowTitle();
            // Return presses the default button, which in a plain box is the single OK.
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The titled form shows the caption it is given, where ShowMessage above used AppBanner().
        QCOMPARE(ShowMessageTitled(QStringLiteral("此时系统信息不可用"), MessageStyle::Plain, AppTitle()),
                 MessageAnswer::Ok);
        QCOMPARE(okText, QStringLiteral("确定"));
        QCOMPARE(icon, QMessageBox::NoIcon);
        QCOMPARE(title, AppTitle());

        whenModal([](QWidget* w) {
            auto* d = qobject_cast<QInputDialog*>(w);
            // The third argument of InputBox appears as the text to edit, and accepting returns
            // the edited text.
            QCOMPARE(d->textValue(), QStringLiteral("\\\\Server\\School\\Data.mdb"));
            d->setTextValue(QStringLiteral("/data/Data.mdb"));
            d->accept();
        });
        QCOMPARE(InputBox(QStringLiteral("位置?"), AppBanner(), QStringLiteral("\\\\Server\\School\\Data.mdb")),
                 QStringLiteral("/data/Data.mdb"));
        whenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
        // Cancelling returns an empty string and not the proposed "x", so a caller can't tell it
        // from an accepted empty input.
        QCOMPARE(InputBox(QStringLiteral("位置?"), AppBanner(), QStringLiteral("x")), QString());
        QCoreApplication::removeTranslator(&zh);
    }

    // Every way a box can be left unanswered gives the same answer: the real box closed with
    // Escape, no message box in the outside world at all, and an unscripted box in a test.
    void safeAnswers_data()
    {
        QTest::addColumn<MessageStyle>("style");
        QTest::addColumn<MessageAnswer>("answer");
        // The rows follow one pattern: Cancel where the box has it, otherwise No or Abort, and OK
        // where that is the single button. A different default button, as in the second Yes, No
        // row, changes nothing.
        QTest::newRow("OK") << MessageStyle::Information << MessageAnswer::Ok;
        QTest::newRow("OK, Cancel") << MessageStyle::QuestionOkCancel << MessageAnswer::Cancel;
        QTest::newRow("Abort, Retry, Ignore") << MessageStyle::WarningAbortRetryIgnore << MessageAnswer::Abort;
        QTest::newRow("Yes, No, Cancel") << MessageStyle::QuestionYesNoCancel << MessageAnswer::Cancel;
        QTest::newRow("Yes, No") << MessageStyle::QuestionYesNo << MessageAnswer::No;
        QTest::newRow("Yes, No, second default") << MessageStyle::QuestionYesNoSecondDefault << MessageAnswer::No;
        QTest::newRow("Retry, Cancel") << MessageStyle::RetryCancel << MessageAnswer::Cancel;
    }
    void safeAnswers()
    {
        QFETCH(MessageStyle, style);
        QFETCH(MessageAnswer, answer);
        QCOMPARE(SafeAnswer(style), answer);
        {
            OutsideWorldScope nobody;
            // With no message function set, nobody can be asked, and ShowMessage falls back to the
            // same answer as SafeAnswer.
            nobody->message = nullptr;
            QCOMPARE(ShowMessage(QStringLiteral("没有人看见的提示"), style), answer);
        }
        {
            ScriptedMessages unscripted;
            QCOMPARE(ShowMessage(QStringLiteral("没有脚本的提示"), style), answer);
        }
        // Both scopes above have ended by now, so this call opens a real dialog for Escape to
        // close.
        whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(ShowMessage(QStringLiteral("按 Esc 关掉的提示"), style), answer);
    }

    void guardAndPermission()
    {
        ScriptedMessages messages;
        // GuardDb returns true when the action finishes without an exception. A DbError is caught
        // inside it, shown to the user and turned into false.
        QVERIFY(GuardDb(QStringLiteral("保存"), [] {}));
        const DbError busy(DbError::Kind::Busy, QStringLiteral("database is locked"), 5);
        QVERIFY(!GuardDb(QStringLiteral("保存"), [&] { throw busy; }));
        // The first argument names the action and begins the prompt; the description of the error
        // follows on its own line.
        QCOMPARE(messages.lastPrompt(), QStringLiteral("保存失败：\n") + DescribeDbError(busy));
        QCOMPARE(messages.lastStyle(), MessageStyle::Information);
        QCOMPARE(messages.boxes().last().title, AppBanner());

        session().CurrentUserLevel = QStringLiteral("3");
        // Level "3" is refused at the record windows. Level "2" passes there but is still refused
        // at user management. CheckPermission shows the refusal itself, so a caller only has to
        // stop.
        QVERIFY(!CheckPermission(Gate::RecordWindows));
        QCOMPARE(messages.lastPrompt(), QStringLiteral("权限不足,无法完成此动作!"));
        session().CurrentUserLevel = QStringLiteral("2");
        // The list is emptied so that the count of 1 below belongs to the user management refusal
        // alone; a gate that is passed shows nothing.
        messages.clear();
        QVERIFY(CheckPermission(Gate::RecordWindows));
        QVERIFY(!CheckPermission(Gate::UserManagement));
        QCOMPARE(messages.boxes().size(), 1);
    }
};

QTEST_MAIN(TestWindowSupport)
#include "tst_windowsupport.moc"
