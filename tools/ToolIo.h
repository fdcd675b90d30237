// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTextStream>

#include <functional>
#include <optional>

// Where a verb writes and how it asks for a secret. ToolIo::console() is the process's own
// (stdout, stderr, the terminal on stdin); tests build one over strings and scripted answers.
struct ToolIo
{
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;
    // Whether a secret can be asked for interactively.
    std::function<bool()> hasTerminal;
    // Shows the prompt and reads one line without echoing it; nullopt when the input ended.
    std::function<std::optional<QString>(const QString& prompt)> readSecret;
    // How the verb being run is called ("check DATABASE"), for a mistake on its command line.
    QString synopsis = {};

    static ToolIo& console();
    // Flushes and closes the process's standard output: whether every byte written there
    // reached it (a redirection to a full disk, /dev/full, loses the end of it), and why not.
    static bool finishConsole(QString* why);
};
