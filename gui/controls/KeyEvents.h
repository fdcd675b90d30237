// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

class QKeyEvent;
class QLineEdit;

// The key and mouse numbers that the controls' events carry, in the numbering the windows
// test: Enter 13, Backspace 8, letters as their capital's code, Shift 1 / Ctrl 2 / Alt 4,
// left button 1 / right 2 / middle 4.
namespace KeyEvents {

constexpr int Enter = 13;
constexpr int Backspace = 8;
constexpr int Tab = 9;

int keyCode(const QKeyEvent* event);
int shiftState(Qt::KeyboardModifiers modifiers);
int mouseButtons(Qt::MouseButtons buttons);
// The character code a key press types (Enter 13, Backspace 8, Escape 27...); 0 when the key
// types nothing (arrows, function keys, Tab, which moves the focus).
int typedCharacter(const QKeyEvent* event);

// Types a character that a host put in place of the one the user typed: Backspace erases,
// Enter types nothing, any other code is inserted.
void typeCharacter(QLineEdit* edit, int code);

// Queues one Tab keystroke for whatever widget has the focus once the current event has been
// handled: the focus moves to the next field as if the user had pressed Tab.
void postTab();

} // namespace KeyEvents
