// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Settings.h"

#include "core/base/AppPaths.h"
#include "core/base/AtomicFile.h"
#include "core/db/AnswerDeadline.h"

#include <QFile>
#include <QStringList>

namespace {

// Reads and writes single keys of one INI section: the whole file is loaded as lines, the key's
// line is looked up, and a write puts all the lines back at once. Reads and writes share load and
// findKey, so they agree on which line holds a key. Nothing is cached, so each call goes to the
// file again. ApplyProcessSettings passes one such value on to AnswerDeadline.
const QString kSection = QStringLiteral("UserDefault");
constexpr int kMaxValueLength = kMaxSettingLength;

QString settingsFile(const QString& file)
{
    return file.isEmpty() ? DataFolder() + QStringLiteral("UserDefault.ini") : file;
}

// The file as lines, with the line ending it uses.
struct IniText
{
    QStringList lines;
    QString newline = QStringLiteral("\n");
    bool exists = false;
};

IniText load(const QString& path)
{
    IniText ini;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return ini;
    ini.exists = true;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = QString::fromUtf8(bytes);
    // One CRLF anywhere makes the next write use CRLF for the whole file, so mixed endings come
    // out uniform.
    if (text.contains(QLatin1String("\r\n")))
        ini.newline = QStringLiteral("\r\n");
    ini.lines = text.split(QLatin1Char('\n'));
    for (QString& l : ini.lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    // "a\nb\n" splits into "a", "b" and an empty piece. Without this, each write, which adds the
    // final break itself, would grow the file by a blank line.
    if (!ini.lines.isEmpty() && ini.lines.last().isEmpty())
        ini.lines.removeLast();
    return ini;
}

bool isSection(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Index of the key's line within the section, or -1. `sectionEnd` receives the index after
// the section's last key line (where a new key goes), -1 when the section is absent.
int findKey(const QStringList& lines, const QString& key, int* sectionEnd)
{
    bool inSection = false;
    int found = -1;
    *sectionEnd = -1;
    for (int i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSection(lines[i], &name)) {
            inSection = name.compare(kSection, Qt::CaseInsensitive) == 0;
            // The header itself counts as an insertion point, so a section without keys gets its
            // first one right below it.
            if (inSection && *sectionEnd < 0)
                *sectionEnd = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        const QString t = lines[i].trimmed();
        // Blank lines and remarks leave sectionEnd alone. With "[UserDefault]", "a=1", "",
        // "[Other]" it ends at 2, so a new key goes in before the blank line.
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        *sectionEnd = i + 1;
        const int eq = t.indexOf(QLatin1Char('='));
        // The first of several equal keys wins, while the loop runs on to finish sectionEnd. A
        // line that starts with '=' has no key and is passed over.
        if (eq > 0 && found < 0 && t.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

QString cut(const QString& value)
{
    if (value.size() <= kMaxValueLength)
        return value;
    int n = kMaxValueLength;
    if (value.at(n - 1).isHighSurrogate())
        --n; // never split a character in two
    return value.left(n);
}

} // namespace

QString ReadSetting(const QString& key, const QString& defaultValue, const QString& file)
{
    const IniText ini = load(settingsFile(file));
    int sectionEnd;
    const int line = findKey(ini.lines, key, &sectionEnd);
    QString value;
    if (line >= 0) {
        const QString& t = ini.lines[line];
        // Only the first '=' separates, so "k=a=b" gives "a=b".
        value = t.mid(t.indexOf(QLatin1Char('=')) + 1).trimmed();
        // The size test keeps a lone quote as a value. Quotes go before the cut, so they do not
        // use up its length.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        value = cut(value);
    }
    // A key stored with an empty value counts as not stored, and the default overwrites it. A file
    // named by the caller is never written by a read.
    if (file.isEmpty() && !defaultValue.isEmpty() && value.isEmpty()) {
        WriteSetting(key, defaultValue);
        return defaultValue;
    }
    return value;
}

void WriteSetting(const QString& key, const QString& value, const QString& file)
{
    const QString path = settingsFile(file);
    IniText ini = load(path);
    // A line break inside the value would start a new line of the file.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + v;

    int sectionEnd;
    const int line = findKey(ini.lines, key, &sectionEnd);
    if (line >= 0) {
        ini.lines[line] = entry;
    } else if (sectionEnd >= 0) {
        ini.lines.insert(sectionEnd, entry);
    } else {
        if (!ini.lines.isEmpty() && !ini.lines.last().trimmed().isEmpty())
            ini.lines << QString();
        ini.lines << QLatin1Char('[') + kSection + QLatin1Char(']') << entry;
    }

    // A setting that cannot be written (a full disk, a read-only folder) is not remembered; the
    // file stays as it was.
    AtomicFile::writeWhole(path, (ini.lines.join(ini.newline) + ini.newline).toUtf8());
}

void ApplyProcessSettings()
{
    bool ok = false;
    const int seconds = ReadSetting(QStringLiteral("ServerAnswerSeconds")).trimmed().toInt(&ok);
    // An absent key reads as empty text, which fails the conversion and so takes the default.
    AnswerDeadline::setSeconds(ok ? seconds : AnswerDeadline::kDefaultSeconds);
}
