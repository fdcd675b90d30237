// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

struct ToolIo;

// The password of a new database's admin as the tool takes it: from a file, or typed twice.
namespace PasswordInput {

// The password from the first line of a file, or nullopt with the reason in `error`.
std::optional<QString> readPasswordFile(const QString& path, QString* error);

// Asks at the terminal twice; nullopt with the reason in `error` when the two differ, the
// password is empty or the input ended.
std::optional<QString> askPassword(ToolIo& io, QString* error);

} // namespace PasswordInput
