// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/KeyEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace KeyEvents {

// Turns Qt's key and mouse events into plain numbers and sends input the other way, into a field
// or the focused widget. A key press has two numbers: keyCode tells which key it is,
// typedCharacter which character it types, with 0 for none. LookupCombo offers both to its
// listeners, then uses typeCharacter for a replaced character and postTab for Enter. Nothing here
// keeps state between calls.
int keyCode(const QKeyEvent* event)
{
    const int k = event->key();
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return k; // Qt numbers digits and letters by their ASCII codes, as the windows do
    // Function keys run on from 112, so F5 gives 112 + 4 = 116.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 112 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return k;
    }
}

// The values are bits that add up: Shift with Ctrl gives 1 + 2 = 3.
int shiftState(Qt::KeyboardModifiers modifiers)
{
    int s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= 1;
    if (modifiers & Qt::ControlModifier)
        s |= 2;
    if (modifiers & Qt::AltModifier)
        s |= 4;
    return s;
}

int mouseButtons(Qt::MouseButtons buttons)
{
    int b = 0;
    if (buttons & Qt::LeftButton)
        b |= 1;
    if (buttons & Qt::RightButton)
        b |= 2;
    if (buttons & Qt::MiddleButton)
        b |= 4;
    return b;
}

int typedCharacter(const QKeyEvent* event)
{
    // These keys are settled before the text is looked at: a Tab press can carry a tab character,
    // which would otherwise count as typed.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Enter;
    case Qt::Key_Backspace:
        return Backspace;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0;
    default:
        break;
    }
    const QString text = event->text();
    if (text.isEmpty())
        return 0;
    // Only the first UTF-16 unit is reported, even if the press brings a longer text.
    const char16_t c = text.at(0).unicode();
    return c == 127 ? 0 : int(c); // Delete edits, it types nothing
}

// The caller must sort out 0 first, as LookupCombo does, or a null character would be inserted.
// Both edits act on the selection if there is one, as real typing would.
void typeCharacter(QLineEdit* edit, int code)
{
    if (!edit)
        return;
    if (code == Backspace)
        edit->backspace();
    else if (code != Enter)
        edit->insert(QString(QChar(char16_t(code))));
}

void postTab()
{
    // The focus widget is looked up when the timer fires, not when postTab is called, so a focus
    // change made in between is respected.
    QTimer::singleShot(0, qApp, [] {
        QWidget* w = QApplication::focusWidget();
        if (!w)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // The press usually moves the focus, so the release goes to the widget that has it now, as
        // with a real keyboard.
        if (QWidget* now = QApplication::focusWidget()) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(now, &release);
        }
    });
}

} // namespace KeyEvents
