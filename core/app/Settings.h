#pragma once

#include "core/base/AppPaths.h"

#include <QString>

// Key of section [UserDefault] of DataFolder() + "UserDefault.ini" (or of `file`). At most
// 78 characters come back. With no other file named, a default given and nothing stored, the
// default is written under the key and returned.
QString ReadSetting(const QString& key, const QString& defaultValue = {}, const QString& file = {});
// Writes key=value into section [UserDefault], keeping every other line of the file as it is.
// A write that fails is not reported: the value is simply not remembered.
void WriteSetting(const QString& key, const QString& value, const QString& file = {});
