// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/Messages.h"
#include "tests/support/OutsideWorldScope.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Answers every message box, input box and end of the program of the code under test from a
// script, and records what was asked. Answers while the object lives; the outside world is as
// before when it goes.
class ScriptedMessages
{
public:
    struct Box
    {
        QString prompt;
        MessageStyle style;
        QString title;
    };

    ScriptedMessages();

    // The answers of the next boxes, in order; an unscripted box gets SafeAnswer.
    void answer(MessageAnswer answer) { m_answers << answer; }
    // Runs `action` when the next box shows, before it is answered: what another computer
    // does while a question stands open.
    void whenAsked(std::function<void()> action) { m_whenAsked = std::move(action); }
    // The texts of the next input boxes; an unscripted one is cancelled (empty text).
    void input(const QString& text) { m_inputs << text; }

    const QList<Box>& boxes() const { return m_boxes; }
    QStringList prompts() const;
    QString lastPrompt() const { return m_boxes.isEmpty() ? QString() : m_boxes.last().prompt; }
    std::optional<MessageStyle> lastStyle() const
    {
        return m_boxes.isEmpty() ? std::nullopt : std::optional(m_boxes.last().style);
    }
    void clear() { m_boxes.clear(); }

    struct Input
    {
        QString prompt;
        QString title;
        QString text; // pre-filled
    };
    const QList<Input>& inputBoxes() const { return m_inputBoxes; }

    // Whether EndProgram was called, and with which code. EndProgram then throws
    // ProgramEnded, which a test catches where the program would have stopped.
    bool ended() const { return m_ended; }
    int endCode() const { return m_endCode; }

private:
    OutsideWorldScope m_world;
    QList<MessageAnswer> m_answers;
    std::function<void()> m_whenAsked;
    QStringList m_inputs;
    QList<Box> m_boxes;
    QList<Input> m_inputBoxes;
    bool m_ended = false;
    int m_endCode = 0;
};
