// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedMessages.h"

#include <utility>

// Hooks three callbacks into the outside world, so that questions are answered from queues in the
// order they were filled and the end of the program is only noted. The callbacks capture this, so
// the object must stay where it was built.
ScriptedMessages::ScriptedMessages()
{
    m_world->message = [this](const QString& prompt, MessageStyle style, const QString& title) {
        m_boxes << Box { prompt, style, title };
        // The action is moved out before it runs, so a box shown from inside it cannot start it
        // again.
        if (m_whenAsked)
            std::exchange(m_whenAsked, {})();
        return m_answers.isEmpty() ? SafeAnswer(style) : m_answers.takeFirst();
    };
    m_world->input
        = [this](const QString& prompt, const QString& title, const QString& text) -> std::optional<QString> {
        m_inputBoxes << Input { prompt, title, text };
        if (m_inputs.isEmpty())
            return std::nullopt;
        return m_inputs.takeFirst();
    };
    m_world->endProgram = [this](int code) {
        m_ended = true;
        m_endCode = code;
    };
}

QStringList ScriptedMessages::prompts() const
{
    QStringList out;
    for (const auto& b : m_boxes)
        out << b.prompt;
    return out;
}
