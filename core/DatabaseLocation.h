#pragma once

#include <QString>

// Where the program's database is: today always a database file. It is decided once when the
// program starts (command line, settings file, beside the program, else asked for) and handed
// down to the connection; the tool takes its DATABASE argument through fromText() as well.
class DatabaseLocation
{
public:
    DatabaseLocation() = default;

    // A location as a user, a script or the settings file writes it: a file path, made absolute
    // against the current folder. Spaces around it do not count; an empty text is no location.
    static DatabaseLocation fromText(const QString& text);

    bool isEmpty() const { return m_filePath.isEmpty(); }
    bool isFile() const { return !isEmpty(); }
    // The file's absolute path; empty when the location is not a file.
    QString filePath() const { return m_filePath; }
    // What fromText() takes back to the same location (the settings file stores it) and what
    // the engine opens.
    QString text() const { return m_filePath; }
    // What a message shows the user.
    QString displayText() const;

    bool operator==(const DatabaseLocation& other) const = default;

private:
    QString m_filePath;
};
