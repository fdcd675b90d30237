// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/DatabaseChoice.h"

#include "core/app/Settings.h"
#include "core/base/AppPaths.h"

#include <QFileInfo>

#include <algorithm>

namespace DatabaseChoice {

namespace {

// Settles which database to open and keeps that choice in the settings. The lookup runs from the
// command line through the remembered setting to the example file, and the first usable one wins.
// One setting holds the location for the next start; a separate row of numbered settings holds the
// recently used ones, latest first. Stored texts are checked again whenever they are read, since
// files can vanish between runs.
const QString kSettingKey = QStringLiteral("DataBaseFilePath");

} // namespace

DatabaseLocation fromArguments(const QStringList& arguments)
{
    const QString option = QStringLiteral("--database");
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        // The bound on i makes an option that stands last, with no value after it, count as not
        // given.
        if ((a == option || a == QLatin1String("-d")) && i + 1 < arguments.size())
            return DatabaseLocation::fromText(arguments.at(i + 1));
        if (a.startsWith(option + QLatin1Char('=')))
            return DatabaseLocation::fromText(a.mid(option.size() + 1));
    }
    return {};
}

DatabaseLocation find(const QStringList& arguments)
{
    if (const DatabaseLocation given = fromArguments(arguments); !given.isEmpty())
        return given;
    // A remembered file that is gone counts as nothing remembered; a server is tried when the
    // program connects.
    const QString remembered = ReadSetting(kSettingKey);
    // A server text with a problem falls through to the file checks instead of being returned.
    if (const DatabaseLocation server = DatabaseLocation::fromText(remembered);
        server.isServer() && server.problem().isEmpty())
        return server;
    if (QFileInfo(remembered.trimmed()).isFile())
        return DatabaseLocation::fromText(remembered);
    const QString beside = examplePath();
    if (QFileInfo(beside).isFile())
        return DatabaseLocation::fromText(beside);
    return {};
}

void remember(const DatabaseLocation& location)
{
    if (location.text().size() > kMaxSettingLength)
        return;
    WriteSetting(kSettingKey, location.text());
}

void rememberGiven(const QStringList& arguments)
{
    const DatabaseLocation given = fromArguments(arguments);
    if (given.isEmpty() || !given.problem().isEmpty())
        return;
    // Writes only on a difference, so starting again with the same option leaves the settings
    // untouched.
    if (ReadSetting(kSettingKey) != given.text())
        remember(given);
}

namespace {

QString usedKey(int i)
{
    return QStringLiteral("UsedDatabase%1").arg(i + 1);
}

} // namespace

QList<DatabaseLocation> usedBefore()
{
    QList<DatabaseLocation> out;
    for (int i = 0; i < kUsedKept; ++i) {
        const QString text = ReadSetting(usedKey(i)).trimmed();
        if (text.isEmpty())
            continue;
        const DatabaseLocation l = DatabaseLocation::fromText(text);
        // A file that is gone, or a text that is no location any more, is not offered.
        if (!l.problem().isEmpty() || (l.isFile() && !QFileInfo(l.filePath()).isFile()))
            continue;
        if (std::none_of(out.cbegin(), out.cend(), [&](const DatabaseLocation& o) { return o.text() == l.text(); }))
            out << l;
    }
    return out;
}

void rememberUsed(const DatabaseLocation& location)
{
    if (location.isEmpty() || !location.problem().isEmpty() || location.text().size() > kMaxSettingLength)
        return;
    // All slots are read before any is written, as writing the first would overwrite an entry
    // still to be moved. With A, B, C stored, using C gives C, A, B.
    QStringList texts { location.text() };
    for (int i = 0; i < kUsedKept; ++i) {
        const QString text = ReadSetting(usedKey(i)).trimmed();
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    texts = texts.mid(0, kUsedKept);
    for (int i = 0; i < kUsedKept; ++i) {
        // Past the end of the list value() gives an empty text, which clears a slot left over.
        const QString text = texts.value(i);
        if (ReadSetting(usedKey(i)) != text)
            WriteSetting(usedKey(i), text);
    }
}

QString examplePath()
{
    return DataFolder() + QStringLiteral("Data.mdb");
}

QString rememberedFileGone()
{
    const QString remembered = ReadSetting(kSettingKey).trimmed();
    if (remembered.isEmpty() || DatabaseLocation::fromText(remembered).isServer() || QFileInfo(remembered).isFile())
        return {};
    return remembered;
}

QString demoSchoolPath()
{
    return DataFolder() + QStringLiteral("示范学校.mdb");
}

QString newDemoSchoolPath()
{
    QString path = demoSchoolPath();
    // exists() follows links and is false for a dangling one, so isSymLink() is needed to treat
    // that name as taken too.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = DataFolder() + QStringLiteral("示范学校%1.mdb").arg(n);
    return path;
}

} // namespace DatabaseChoice
