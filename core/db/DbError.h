// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// A failure of the database, carrying the engine's own words. Thrown by the engine, the
// connection and result sets; caught by the window layer (which shows it) and by the tool.
// A non-zero engine code says the message is the engine's; with 0 it is this program's.
class DbError : public std::runtime_error
{
public:
    enum class Kind {
        Other,
        CannotOpen, // the file cannot be opened at all
        NotADatabase, // the file is not a database of this engine
        NotOurSchema, // a database, but without this program's tables and views
        Busy, // another computer holds the lock longer than we wait
        Constraint, // a unique key or another rule of the schema refused the write
        ReadOnly, // the file or its folder may not be written
        Full, // no space left
        NotConnected, // no open connection
        ReadOnlyResult, // a result set over a view or join was written to
        RowGone, // the row was deleted by someone else before we wrote it
        IsFolder, // the database named is a folder
        SchemaVersion, // made by a newer program, or older and not yet upgraded
        LoginRefused, // the server refused the login: no such login, or another password
    };

    DbError(Kind kind, const QString& message, int engineCode = 0, const QString& statement = {})
        : std::runtime_error(message.toStdString())
        , m_kind(kind)
        , m_message(message)
        , m_engineCode(engineCode)
        , m_statement(statement)
    {
    }

    Kind kind() const { return m_kind; }
    // The engine's message (or ours, for failures the engine does not know of).
    const QString& message() const { return m_message; }
    int engineCode() const { return m_engineCode; }
    const QString& statement() const { return m_statement; }

private:
    Kind m_kind;
    QString m_message;
    int m_engineCode;
    QString m_statement;
};

// What the user reads about a failure: what it means in Chinese (another computer is using the
// database, the file may only be read, the disk is full…), then the message: the engine's own
// words after "详细信息：", or this program's text as it stands. The windows' one error path and
// the tool's messages both use it.
QString DescribeDbError(const DbError& error);
