/*
 * Holds the helpers that the windows share, from unit conversion and captions to message boxes,
 * field checks and guarded database work. The dialog functions in the unnamed namespace do nothing
 * until InstallDialogHandlers hands them over as the message and input handlers. Opening child
 * windows works in the same way: one function is stored through childOpener and called later by
 * name. FillMdiClient ends in ApplyTitleBanner, which may run any number of times because a
 * caption that already carries the banner is left alone.
 */
#include "WindowSupport.h"

#include "Helpers.h"
#include "UsrText.h"
#include "clsCurrentDb.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

constexpr double kTwipsPerInch = 1440.0;

// Without a widget the primary screen decides, and without a screen 96 dpi, so a conversion has a
// divisor even before any window exists. At 96 dpi one pixel is 15 twips.
double dpiX(const QWidget* widget)
{
    if (widget)
        return widget->logicalDpiX();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY(const QWidget* widget)
{
    if (widget)
        return widget->logicalDpiY();
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

// The function-local static is built on first use, so the opener can be set or asked for at any
// time. It starts empty, which ShowChildWindow tests before calling.
std::function<void(const QString&)>& childOpener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}

void addBanner(QWidget* w)
{
    const QString banner = AppBanner();
    const QString title = w->windowTitle();
    if (!title.contains(banner))
        w->setWindowTitle(title + QStringLiteral("-") + banner);
}

// A window the user sees as a window: menus, tooltips and other popups have no caption.
bool isCaptionedWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

// A line edit that belongs to another control (a UsrText, an editable combo, a spin or date
// box) is that control's business, not a text box of the window.
bool isPlainLineEdit(const QLineEdit* edit)
{
    const QWidget* parent = edit->parentWidget();
    return !(qobject_cast<const UsrText*>(parent) || qobject_cast<const QComboBox*>(parent)
             || qobject_cast<const QAbstractSpinBox*>(parent));
}

// The text of a control that the required-field check examines; nothing for other controls.
std::optional<QString> requiredFieldText(QWidget* w)
{
    // The order matters little here, since isPlainLineEdit turns down the line edit inside a
    // UsrText; the field is examined once, through the UsrText itself.
    if (auto* u = qobject_cast<UsrText*>(w))
        return u->Text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return isPlainLineEdit(e) ? std::optional<QString>(e->text()) : std::nullopt;
    if (auto* p = qobject_cast<QPlainTextEdit*>(w))
        return p->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(w))
        return t->toPlainText();
    // No value means "not a text field" and is skipped by CheckRequiredFields, while an empty
    // string means "left blank" and fails the check.
    return std::nullopt;
}

// The value returned for a button set must also occur among the choices showMessageBox builds for
// that set, because the escape button is found by comparing the two.
int safeAnswer(int buttons)
{
    switch (buttons) {
    case 1: // OK, Cancel
    case 3: // Yes, No, Cancel
    case 5: // Retry, Cancel
        return MsgAnswer::Cancel;
    case 4:
        return MsgAnswer::No;
    case 2: // Abort, Retry, Ignore
        return 3;
    default:
        return MsgAnswer::Ok;
    }
}

// A modal dialog comes first, so that a message raised from inside it appears above it. The result
// may be null, and the box then has no parent.
QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// The style is a sum of three parts: the low four bits pick the buttons, 0x70 the icon and 0x300
// the default button. For example 292 = 4 + 32 + 256 shows Yes and No with the question icon, and
// 256 >> 8 = 1 makes No the default.
int showMessageBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText); // prompts may carry names the user typed
    box.setText(prompt);
    switch (style & 0x70) {
    case 16:
        box.setIcon(QMessageBox::Critical);
        break;
    case 32:
        box.setIcon(QMessageBox::Question);
        break;
    case 48:
        box.setIcon(QMessageBox::Warning);
        break;
    case 64:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }

    struct Choice
    {
        QMessageBox::StandardButton button;
        int answer;
    };
    QList<Choice> choices;
    const int buttons = style & 0x0f;
    switch (buttons) {
    case 1:
        choices = { { QMessageBox::Ok, 1 }, { QMessageBox::Cancel, 2 } };
        break;
    case 2:
        choices = { { QMessageBox::Abort, 3 }, { QMessageBox::Retry, 4 }, { QMessageBox::Ignore, 5 } };
        break;
    case 3:
        choices = { { QMessageBox::Yes, 6 }, { QMessageBox::No, 7 }, { QMessageBox::Cancel, 2 } };
        break;
    case 4:
        choices = { { QMessageBox::Yes, 6 }, { QMessageBox::No, 7 } };
        break;
    case 5:
        choices = { { QMessageBox::Retry, 4 }, { QMessageBox::Cancel, 2 } };
        break;
    default:
        choices = { { QMessageBox::Ok, 1 } };
        break;
    }
    // Runs parallel to choices: the same index gives the button and its answer, both for the
    // escape button and after the box closes.
    QList<QAbstractButton*> made;
    for (const Choice& c : std::as_const(choices))
        made << box.addButton(c.button);
    // The first button is the default unless the style names the second or the third.
    const int defaultIndex = qBound(0, (style & 0x300) >> 8, int(made.size()) - 1);
    // The clamp above keeps the index inside the list: a style naming the fourth button (768 >> 8
    // = 3) on a Yes/No box ends at index 1.
    box.setDefaultButton(qobject_cast<QPushButton*>(made.at(defaultIndex)));
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).answer == safeAnswer(buttons))
            box.setEscapeButton(made.at(i));
    }
    box.exec();
    for (int i = 0; i < choices.size(); ++i) {
        if (box.clickedButton() == made.at(i))
            return choices.at(i).answer;
    }
    // Reached when none of the listed buttons counts as clicked, so the caller still gets an
    // answer that belongs to the style.
    return safeAnswer(buttons);
}

// Cancelling gives no value; confirming an empty field gives an empty string. Callers can tell the
// two apart.
std::optional<QString> showInputBox(const QString& prompt, const QString& title, const QString& text)
{
    QInputDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setLabelText(prompt);
    dialog.setTextValue(text);
    // At least 6000 twips wide, which is 400 pixels at 96 dpi, and wider when the prompt needs it.
    dialog.resize(qMax(dialog.sizeHint().width(), TwipsToPixelsX(6000, &dialog)), dialog.sizeHint().height());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

} // namespace

int TwipsToPixelsX(int twips, const QWidget* widget)
{
    return int(std::lround(twips * dpiX(widget) / kTwipsPerInch));
}

int TwipsToPixelsY(int twips, const QWidget* widget)
{
    return int(std::lround(twips * dpiY(widget) / kTwipsPerInch));
}

// Both directions round to the nearest whole number, so a round trip can shift a value: at 96 dpi
// 100 twips become 7 pixels, and those become 105 twips.
int PixelsToTwipsX(int pixels, const QWidget* widget)
{
    return int(std::lround(pixels * kTwipsPerInch / dpiX(widget)));
}

int PixelsToTwipsY(int pixels, const QWidget* widget)
{
    return int(std::lround(pixels * kTwipsPerInch / dpiY(widget)));
}

void ApplyTitleBanner()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!isCaptionedWindow(w))
            continue;
        addBanner(w);
        const QList<QMdiArea*> areas = w->findChildren<QMdiArea*>();
        for (QMdiArea* area : areas) {
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            for (QMdiSubWindow* sub : subs) {
                // The frame copies its caption from the window inside it.
                if (QWidget* inner = sub->widget())
                    addBanner(inner);
                // If the frame has already taken over the inner caption, addBanner finds the
                // banner and adds nothing; a frame without a widget gets it here.
                addBanner(sub);
            }
        }
    }
}

void FillMdiClient(QWidget* child)
{
    QMdiSubWindow* sub = nullptr;
    // The walk starts at `child` itself, so the frame can be passed as well as the widget inside
    // it.
    for (QWidget* w = child; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow*>(w);
    if (sub && sub->mdiArea()) {
        // The frame must be back in its normal state before the geometry below is set, as that
        // describes a normal window.
        if (sub->isMaximized() || sub->isMinimized())
            sub->showNormal();
        sub->setGeometry(QRect(QPoint(0, 0), sub->mdiArea()->viewport()->size()));
    }
    ApplyTitleBanner();
}

void SetChildWindowOpener(std::function<void(const QString& name)> opener)
{
    childOpener() = std::move(opener);
}

void ShowChildWindow(const QString& name)
{
    if (childOpener())
        childOpener()(name);
}

bool CheckRequiredFields(QWidget* window)
{
    if (!window)
        return true;
    // The focus chain holds every widget of the top-level window in tab order; the window's
    // own controls are its descendants in that ring.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // Skipped rather than ended: when `window` is embedded, the ring also runs through
        // controls of its neighbours, and its own may follow later.
        if (!window->isAncestorOf(w))
            continue;
        if (w->property("Tag").toString() != QLatin1String("1"))
            continue;
        const std::optional<QString> text = requiredFieldText(w);
        if (text && text->isEmpty()) {
            ShowMessage(QStringLiteral("必填项,不允许为空!"), MsgStyle::Information);
            // Set after the message has been closed, so the focus ends on the blank field.
            w->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void FillClassCombo(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
    combo->addItems(ClassNames());
    // Adding to an empty box would show its first entry; the box stays empty until chosen.
    combo->setCurrentIndex(-1);
    combo->setEditText(QString());
}

void FillClassComboWithAll(QComboBox* combo)
{
    combo->clear();
    combo->setEditText(QString());
    combo->addItem(AllClassesText());
    combo->setCurrentIndex(0);
    combo->setEditText(AllClassesText());
    // The entry for all classes is already current, and adding more entries behind it does not
    // change that.
    combo->addItems(ClassNames());
}

void SetTopMost(QWidget* window, int flag)
{
    if (!window || (flag != -1 && flag != -2))
        return;
    const bool on = flag == -1;
    // Leaving early spares a window that is already as wanted from being hidden and shown again.
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window's flags hides it; put it back where and as it was.
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}

// The refusal has been shown by the time false comes back, so callers just stop without a message
// of their own.
bool CheckPermission(Gate gate)
{
    if (Allowed(gate))
        return true;
    ShowMessage(RefusalText(gate), MsgStyle::Information);
    return false;
}

void InstallDialogHandlers()
{
    SetMessageHandler(showMessageBox);
    SetInputHandler(showInputBox);
    SetEndProgramHandler([](int code) {
        // _Exit runs no destructors or exit handlers and flushes no streams, so the database and
        // both outputs are finished by hand first.
        CloseDatabase();
        std::fflush(stdout);
        std::fflush(stderr);
        // At once: no window is asked, no event loop runs again.
        std::_Exit(code);
    });
}

// Only DbError is caught; other exceptions travel on to the caller. What `work` did before it
// threw stays done, so it should change its own state last.
bool GuardDb(const QString& doing, const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ShowDbError(e, doing);
        return false;
    }
}
