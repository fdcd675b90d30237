// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/ServiceResult.h"

#include <QString>

// The longest text each kind of input takes, in characters (UTF-16 units, as a line edit
// counts them). The services refuse a longer text, and the windows' entry fields take no more,
// so that no input of any length reaches the engine (a search text of 100,000 characters made
// the engine give up on the pattern).
namespace FieldLimits {

constexpr int Name = 50; // a user name, a name of the four lists, a student's 名字, 民族, 籍贯
constexpr int StudentNo = 20;
constexpr int Phone = 30;
constexpr int Short = 10; // 性别, 年龄
constexpr int FreeText = 200; // 家庭地址
constexpr int SearchText = 50;
constexpr int Password = 128;

// Done when `text` has at most `limit` characters, otherwise a TooLong refusal whose message
// names the input as `label`.
ServiceResult check(const QString& text, int limit, const QString& label, const QString& field = {});

} // namespace FieldLimits
