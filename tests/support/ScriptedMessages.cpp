#include "ScriptedMessages.h"

#include "Banner.h"

#include <utility>

ScriptedMessages::ScriptedMessages()
{
    SetMessageHandler([this](const QString& prompt, int style, const QString& title) {
        m_boxes << Box { prompt, style, title };
        if (m_whenAsked)
            std::exchange(m_whenAsked, {})();
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        switch (style % 16) {
        case 1:
            return MsgAnswer::Cancel;
        case 4:
            return MsgAnswer::No;
        default:
            return MsgAnswer::Ok;
        }
    });
    SetInputHandler([this](const QString& prompt, const QString& title, const QString& text) -> std::optional<QString> {
        m_inputBoxes << Input { prompt, title, text };
        if (m_inputs.isEmpty())
            return std::nullopt;
        return m_inputs.takeFirst();
    });
    SetEndProgramHandler([this](int code) {
        m_ended = true;
        m_endCode = code;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageHandler({});
    SetInputHandler({});
    SetEndProgramHandler({});
}

QStringList ScriptedMessages::prompts() const
{
    QStringList out;
    for (const auto& b : m_boxes)
        out << b.prompt;
    return out;
}
