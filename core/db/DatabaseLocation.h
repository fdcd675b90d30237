// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the program's database is: a database file, or a database on a PostgreSQL server for
// an office where several computers work on one school. It is decided once when the program
// starts (command line, settings file, beside the program, else asked for) and handed down to
// the connection; the tool takes its DATABASE argument through fromText() as well.
//
// A server is named in libpq's own forms: a connection string of libpq's "key=value" settings
// ("service=NAME", a section of pg_service.conf, or "host=… dbname=…") or a URI beginning
// "postgresql://" or "postgres://". A text of the key=value form whose settings libpq does not
// know is refused (problem()); anything else is a file path. A password never belongs in a location (the
// settings file would keep it, messages would show it): libpq's password file holds it, or the
// program asks for it at start.
class DatabaseLocation
{
public:
    DatabaseLocation() = default;

    // A location as a user, a script or the settings file writes it: a server connection as
    // written, or a file path made absolute against the current folder. Spaces around it do
    // not count; an empty text is no location.
    static DatabaseLocation fromText(const QString& text);

    bool isEmpty() const { return m_kind == Kind::None; }
    bool isFile() const { return m_kind == Kind::File; }
    bool isServer() const { return m_kind == Kind::Server; }
    // The file's absolute path; empty when the location is not a file.
    QString filePath() const { return isFile() ? m_text : QString(); }
    // What fromText() takes back to the same location (the settings file stores it) and what
    // the engine opens.
    QString text() const { return m_text; }
    // What a message shows the user.
    QString displayText() const;
    // Whether a server location names the role it logs in as (user=…): the login of an office
    // shared by its computers. One that names none is the database of people who each log in
    // with a login of their own, given at the program's login (docs/server.md).
    bool namesUser() const;
    // Why the location cannot be used (a server connection that carries a password), in words
    // for the user; empty when it can.
    QString problem() const { return m_problem; }
    // The path that copies of the database are named after: the file itself, or for a server
    // a name after its database in DataFolder().
    QString backupBase() const;

    bool operator==(const DatabaseLocation& other) const = default;

private:
    enum class Kind { None, File, Server };
    Kind m_kind = Kind::None;
    QString m_text;
    QString m_problem;
};
