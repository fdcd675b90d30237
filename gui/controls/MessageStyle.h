// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Message-box styles (icon and buttons) and answers, in the numbering the windows were made
// with. A style's low four bits are its buttons, 0x70 its icon, 0x300 which button is the default.
enum class MessageStyle {
    Plain = 0, // no icon, OK
    Information = 64, // information icon, OK
    QuestionOkCancel = 33,
    QuestionYesNo = 36,
    QuestionYesNoSecondDefault = 36 + 256, // No is the default button
    QuestionYesNoCancel = 35,
    WarningAbortRetryIgnore = 50,
    RetryCancel = 5, // no icon
};
enum class MessageAnswer {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

// The parts of a style: its buttons, its icon and which of its buttons is the default.
enum class MessageButtons { Ok = 0, OkCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageIcon { None = 0, Critical = 16, Question = 32, Warning = 48, Information = 64 };
MessageButtons ButtonsOf(MessageStyle style);
MessageIcon IconOf(MessageStyle style);
// 0 for the first button, 1 for the second, 2 for the third.
int DefaultButtonOf(MessageStyle style);

// The answer that does nothing a user could regret, for the buttons of `style`: Cancel where
// there is one, else No, Abort for Abort/Retry/Ignore, else OK. A box closed without a button,
// a box nobody can see and an unscripted box in a test all give it.
MessageAnswer SafeAnswer(MessageStyle style);
