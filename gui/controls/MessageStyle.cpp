// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/MessageStyle.h"

namespace {

// Where a style keeps its parts.
constexpr int kButtonBits = 0x0f;
constexpr int kIconBits = 0x70;
constexpr int kDefaultButtonBits = 0x300;
constexpr int kDefaultButtonShift = 8;

} // namespace

// QuestionYesNoSecondDefault is 292, or 0x124: the low four bits give 4, YesNo.
MessageButtons ButtonsOf(MessageStyle style)
{
    return MessageButtons(int(style) & kButtonBits);
}

// The bits stay in place, since the icon values are multiples of 16: 0x124 gives 0x20, Question.
MessageIcon IconOf(MessageStyle style)
{
    return MessageIcon(int(style) & kIconBits);
}

// Shifted down to a position: 0x124 keeps 0x100, which becomes 1, the second button.
int DefaultButtonOf(MessageStyle style)
{
    return (int(style) & kDefaultButtonBits) >> kDefaultButtonShift;
}

// Button bits that match no named set fall through the switch and give Ok.
MessageAnswer SafeAnswer(MessageStyle style)
{
    switch (ButtonsOf(style)) {
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        return MessageAnswer::Cancel;
    case MessageButtons::AbortRetryIgnore:
        return MessageAnswer::Abort;
    case MessageButtons::YesNo:
        return MessageAnswer::No;
    case MessageButtons::Ok:
        break;
    }
    return MessageAnswer::Ok;
}
