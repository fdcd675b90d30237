// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/TextField.h"

#include "core/app/Banner.h"
#include "gui/controls/KeyEvents.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"

#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// The inner text box. It is the one that takes the focus and the keys; everything it sees is
// handed to the TextField rules before (or instead of) the line edit's own handling.
class TextBox : public QLineEdit
{
public:
    // Both callbacks lead into TextField::Private: keyRule decides what becomes of a typed
    // character, focusChange handles colour, selection and the focus signals. The key and mouse
    // signals are emitted on the owner directly.
    TextBox(TextField* owner, std::function<int(int)> keyRule, std::function<void(bool)> focusChange)
        : QLineEdit(owner)
        , m_owner(owner)
        , m_keyRule(std::move(keyRule))
        , m_focusChange(std::move(focusChange))
    {
        setObjectName(QStringLiteral("txtText1"));
        setMouseTracking(true); // MouseMove is raised without a button too
    }

protected:
    void focusInEvent(QFocusEvent* e) override
    {
        // The line edit goes first because it selects all when tabbed into; the callback may then
        // undo that selection.
        QLineEdit::focusInEvent(e);
        m_focusChange(true);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QLineEdit::focusOutEvent(e);
        // Switching to another program, or a context menu opening, leaves the field where it is.
        if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
            m_focusChange(false);
    }

    // A key passes through KeyDown first, then, if it types a character, through the key rule, and
    // reaches the line edit only when both let it by unchanged. Of the host's changes to the
    // KeyDown arguments, only a code of 0 has an effect, since the line edit gets the original
    // event.
    void keyPressEvent(QKeyEvent* e) override
    {
        int code = KeyEvents::keyCode(e);
        int shift = KeyEvents::shiftState(e->modifiers());
        emit m_owner->KeyDown(code, shift);
        if (code == 0) {
            e->accept(); // the host swallowed the key
            return;
        }
        const int typed = KeyEvents::typedCharacter(e);
        // Keys that type no character skip the key rule, so they raise no KeyPress and the
        // digits-only mode does not refuse them.
        if (typed == 0) {
            QLineEdit::keyPressEvent(e);
            return;
        }
        const int kept = m_keyRule(typed);
        e->accept();
        if (kept == 0)
            return;
        // The host put another character in place of the typed one. If KeyPress turns 'a' (97)
        // into 'A' (65), 65 is typed here and the original event goes no further.
        if (kept != typed) {
            KeyEvents::typeCharacter(this, kept);
            return;
        }
        // Enter types nothing and stays here (it neither reaches a dialog's default button
        // nor the window); the queued Tab does the moving.
        if (typed == KeyEvents::Enter)
            return;
        QLineEdit::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        int code = KeyEvents::keyCode(e);
        int shift = KeyEvents::shiftState(e->modifiers());
        emit m_owner->KeyUp(code, shift);
        if (code == 0) {
            e->accept();
            return;
        }
        QLineEdit::keyReleaseEvent(e);
    }

    // Characters that an input method commits are typed characters too.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        // Text still being composed is not typed yet, so the key rule does not see it.
        if (e->commitString().isEmpty()) {
            QLineEdit::inputMethodEvent(e);
            return;
        }
        QString accepted;
        // Each UTF-16 unit goes through the rule alone. In digits-only mode a commit of "12x"
        // keeps "12", and the refused x brings up the message. Enter and Backspace are dropped
        // because here they would be inserted as control characters.
        for (const QChar c : e->commitString()) {
            const int kept = m_keyRule(c.unicode());
            if (kept != 0 && kept != KeyEvents::Enter && kept != KeyEvents::Backspace)
                accepted += QChar(char16_t(kept));
        }
        // The copy keeps the composing text, the attributes and the replacement range, and differs
        // only in the committed text.
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        filtered.setCommitString(accepted, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
        // The line edit handled the copy, so the original still has to be marked as handled.
        e->accept();
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        raiseMouse(e, &TextField::MouseDown, e->button());
        QLineEdit::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        // Takes buttons(), the ones held down, because button() is always NoButton for a move.
        raiseMouse(e, &TextField::MouseMove, e->buttons());
        QLineEdit::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        raiseMouse(e, &TextField::MouseUp, e->button());
        QLineEdit::mouseReleaseEvent(e);
        // Click follows MouseUp, and a release outside the box, as after dragging out of it,
        // raises none.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit m_owner->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        // Qt delivers the second press of a double click here, so it raises DblClick in place of
        // MouseDown.
        emit m_owner->DblClick();
        QLineEdit::mouseDoubleClickEvent(e);
    }

private:
    // The signal gets references to local copies, so what a host writes into them does not change
    // the event the line edit handles. The position is in pixels, relative to the inner box.
    void raiseMouse(QMouseEvent* e, void (TextField::*signal)(int&, int&, float&, float&), Qt::MouseButtons buttons)
    {
        int button = KeyEvents::mouseButtons(buttons);
        int shift = KeyEvents::shiftState(e->modifiers());
        float x = float(e->position().x());
        float y = float(e->position().y());
        (m_owner->*signal)(button, shift, x, y);
    }

    TextField* m_owner;
    std::function<int(int)> m_keyRule;
    std::function<void(bool)> m_focusChange;
};

// The number is 236 + 231 * 256 + 222 * 65536.
const QColor kDefaultFocusColor(236, 231, 222); // 14608364 in the red-low-byte numbering

// Judges one character without looking at the text around it. Enter and Backspace must pass, or
// they would be refused with a message; a minus sign does not pass.
bool isDigitCharacter(int code)
{
    return (code >= '0' && code <= '9') || code == '.' || code == KeyEvents::Enter || code == KeyEvents::Backspace;
}

} // namespace

// Holds the field's settings and the two rules the inner box calls back into: keyRule for typed
// characters and focusChanged for the focus.
class TextField::Private
{
public:
    TextField* q;
    TextBox* box = nullptr;
    int style = 2;
    QColor focusColor = kDefaultFocusColor;
    bool changeColor = true;
    bool number = false;
    QString fieldName {};
    bool inside = false; // the field has the focus (also while its window is in the background)

    // The rule for one typed character; returns the character to type, 0 for none.
    int keyRule(int code)
    {
        const bool enter = code == KeyEvents::Enter;
        // The Tab is queued before the host hears of the key, so a host that cancels Enter in
        // KeyPress does not stop the move.
        if (enter && (style == 0 || style == 2))
            KeyEvents::postTab();
        if (enter)
            emit q->EnterClick();
        // The host comes before the digit check, so its replacement is what gets checked: a ','
        // that it turns into '.' is accepted in digits-only mode.
        emit q->KeyPress(code);
        // A character the host already cancelled is not refused a second time.
        if (number && code != 0 && !isDigitCharacter(code)) {
            ShowMessageTitled(fieldName.isEmpty() ? QStringLiteral("这里只能输入数字")
                                                  : QStringLiteral("“%1”只能输入数字").arg(fieldName),
                              MessageStyle::Plain, AppTitle());
            code = 0;
        }
        return code;
    }

    void focusChanged(bool in)
    {
        if (in == inside)
            return; // the window coming back to the front gives the focus back, not anew
        inside = in;
        // This overwrites the box's colour, so one given with setBackColor lasts until the next
        // focus change unless the colour change is switched off.
        if (changeColor)
            setBase(in ? focusColor : SystemWindowColor());
        if (in) {
            if (style == 1 || style == 2)
                box->selectAll();
            else
                box->deselect(); // the line edit itself selects all when tabbed into
            emit q->GotFocus();
        } else {
            emit q->LostFocus();
        }
    }

    void setBase(const QColor& c)
    {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, c);
        box->setPalette(p);
    }
};

TextField::TextField(QWidget* parent)
    : QWidget(parent)
    , d(new Private { this })
{
    d->box = new TextBox(
        this, [this](int c) { return d->keyRule(c); }, [this](bool in) { d->focusChanged(in); });
    // Focus given to the field lands in the inner box, so callers such as RequiredFields can call
    // setFocus on the field itself.
    setFocusProxy(d->box);
    // 300 twips are 20 pixels at 96 dpi.
    setMinimumHeight(TwipsToPixelsY(300, this));
    d->box->setGeometry(rect());
}

TextField::~TextField()
{
    delete d;
}

int TextField::isStyle() const
{
    return d->style;
}

void TextField::setIsStyle(int style)
{
    // Any number is stored; it is read at the next Enter or focus change, so a selection already
    // made stays.
    d->style = style;
}

QColor TextField::isColorGetFocus() const
{
    return d->focusColor;
}

void TextField::setIsColorGetFocus(const QColor& c)
{
    // A field that has the focus now keeps its colour until it is entered again.
    d->focusColor = c;
}

bool TextField::isChangeColorGetFocus() const
{
    return d->changeColor;
}

void TextField::setIsChangeColorGetFocus(bool on)
{
    d->changeColor = on;
}

bool TextField::isNumber() const
{
    return d->number;
}

QString TextField::fieldName() const
{
    return d->fieldName;
}

void TextField::setFieldName(const QString& name)
{
    d->fieldName = name;
}

void TextField::setIsNumber(bool on)
{
    // Text already in the box is not checked when the mode is switched on.
    d->number = on;
}

QString TextField::Text() const
{
    return d->box->text();
}

void TextField::setText(const QString& text)
{
    // Goes past the key rule: no KeyPress is raised, and digits-only mode does not filter the
    // text.
    d->box->setText(text);
}

QColor TextField::BackColor() const
{
    // Reads the colour in use now, which is the focus colour while the field is highlighted.
    return d->box->palette().color(QPalette::Base);
}

void TextField::setBackColor(const QColor& c)
{
    d->setBase(c);
}

QColor TextField::ForeColor() const
{
    return d->box->palette().color(QPalette::Text);
}

void TextField::setForeColor(const QColor& c)
{
    QPalette p = d->box->palette();
    p.setColor(QPalette::Text, c);
    d->box->setPalette(p);
}

bool TextField::Enabled() const
{
    // Asks only about the box's own setting. When the host disables the whole field or its window,
    // this still returns true.
    return d->box->isEnabledTo(this);
}

void TextField::setEnabledState(bool on)
{
    d->box->setEnabled(on);
}

QFont TextField::Font() const
{
    return d->box->font();
}

void TextField::setFontValue(const QFont& f)
{
    d->box->setFont(f);
}

int TextField::Appearance() const
{
    return d->box->hasFrame() ? 1 : 0;
}

void TextField::setAppearance(int a)
{
    // Any value but 0 gives a frame, so 5 reads back as 1.
    d->box->setFrame(a != 0);
}

int TextField::Alignment() const
{
    // The vertical part is masked off, since setAlignment always adds AlignVCenter.
    const Qt::Alignment h = d->box->alignment() & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignRight)
        return 1;
    if (h & Qt::AlignHCenter)
        return 2;
    return 0;
}

void TextField::setAlignment(int a)
{
    // Values other than 1 and 2 mean left, so 7 reads back as 0.
    Qt::Alignment h = Qt::AlignLeft;
    if (a == 1)
        h = Qt::AlignRight;
    else if (a == 2)
        h = Qt::AlignHCenter;
    d->box->setAlignment(h | Qt::AlignVCenter);
}

QLineEdit* TextField::lineEdit() const
{
    return d->box;
}

void TextField::ReadProperties(const QVariantMap& saved)
{
    // The fallback covers a missing key only. A stored value that cannot be converted gives the
    // type's empty value instead, such as 0 for a number.
    const auto value
        = [&](const char* key, const QVariant& fallback) { return saved.value(QLatin1String(key), fallback); };
    // A field without a parent has no host font and takes the application's.
    const QFont hostFont = parentWidget() ? parentWidget()->font() : QApplication::font();
    setBackColor(value("BackColor", SystemWindowColor()).value<QColor>());
    setForeColor(value("ForeColor", QApplication::palette().color(QPalette::Text)).value<QColor>());
    setEnabledState(value("Enabled", true).toBool());
    setFontValue(value("Font", hostFont).value<QFont>());
    setAppearance(value("Appearance", 1).toInt());
    setAlignment(value("Alignment", 0).toInt());
    setText(value("Text", QStringLiteral("Text1")).toString());
    setIsStyle(value("isStyle", 2).toInt());
    setIsColorGetFocus(value("isColorGetFocus", kDefaultFocusColor).value<QColor>());
    setIsNumber(value("IsNumber", false).toBool());
    setIsChangeColorGetFocus(value("isChangeColorGetFocus", true).toBool());
}

QVariantMap TextField::WriteProperties() const
{
    // The keys must match those in ReadProperties letter for letter, because the map is
    // case-sensitive: "IsNumber" has a capital I, "isStyle" does not. The field name is in neither
    // method, so a host sets it separately.
    return {
        { QStringLiteral("BackColor"), BackColor() },
        { QStringLiteral("ForeColor"), ForeColor() },
        { QStringLiteral("Enabled"), Enabled() },
        { QStringLiteral("Font"), Font() },
        { QStringLiteral("Appearance"), Appearance() },
        { QStringLiteral("Alignment"), Alignment() },
        { QStringLiteral("Text"), Text() },
        { QStringLiteral("isStyle"), isStyle() },
        { QStringLiteral("isColorGetFocus"), isColorGetFocus() },
        { QStringLiteral("IsNumber"), isNumber() },
        { QStringLiteral("isChangeColorGetFocus"), isChangeColorGetFocus() },
    };
}

QColor TextField::SystemWindowColor()
{
    // The Active group is named so that the colour does not depend on whether a window is in
    // front.
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QSize TextField::sizeHint() const
{
    const QSize inner = d->box->sizeHint();
    // The width is the box's own wish; the height never falls below the minimum set in the
    // constructor.
    return { inner.width(), qMax(inner.height(), minimumHeight()) };
}

QSize TextField::minimumSizeHint() const
{
    const QSize inner = d->box->minimumSizeHint();
    return { inner.width(), qMax(inner.height(), minimumHeight()) };
}

void TextField::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the box, so it has to be stretched here whenever the field changes size.
    d->box->setGeometry(rect());
}
