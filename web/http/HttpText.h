// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <optional>

// The texts of a request as a browser sends them: percent-encoded paths and queries, form bodies
// (application/x-www-form-urlencoded) and the Cookie header. Each decoder refuses what a browser
// never sends (a broken escape, bytes that are not UTF-8, a control character, too many fields)
// rather than guess.
namespace HttpText {

constexpr int MaxFields = 4000; // a class's sheet of 60 students by 15 subjects, twice, and more
constexpr int MaxFieldBytes = 4096;

// `plusIsSpace`: in a query or form, + stands for a blank.
std::optional<QString> percentDecode(QByteArrayView encoded, bool plusIsSpace);
std::optional<QHash<QString, QString>> parseFields(QByteArrayView encoded);
// Cookies whose names or values are not plain tokens are left out.
QHash<QString, QString> parseCookies(QByteArrayView header);

} // namespace HttpText
