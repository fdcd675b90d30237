// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/AppPaths.h"

#include <QString>

// The most characters of a value that the settings file gives back.
inline constexpr int kMaxSettingLength = 78;

// Key of section [UserDefault] of DataFolder() + "UserDefault.ini" (or of `file`). At most
// kMaxSettingLength characters come back. With no other file named, a default given and nothing stored, the
// default is written under the key and returned.
QString ReadSetting(const QString& key, const QString& defaultValue = {}, const QString& file = {});
// Writes key=value into section [UserDefault], keeping every other line of the file as it is.
// A write that fails is not reported: the value is simply not remembered.
void WriteSetting(const QString& key, const QString& value, const QString& file = {});

// The settings that are the process's own rather than a window's, taken from the settings file at
// start: ServerAnswerSeconds, how long a database server may take to answer
// (AnswerDeadline, 1 to 3600 s; the default 30 s when absent or out of range).
void ApplyProcessSettings();
