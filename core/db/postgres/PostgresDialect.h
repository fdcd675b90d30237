// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The program writes its statements once, for both engines: `?` for every value, names of
// tables and columns unquoted and in any letter case, as the file engine takes them. The server
// numbers its parameters ($1, $2...) and folds unquoted names to lower case, while its tables
// keep the program's spelling ("tblExam", "Mark"). This class turns a statement of the program
// into the server's text: each `?` becomes the next $n, and each unquoted name that the
// database knows (without regard to letter case) becomes that name quoted as the database
// spells it. Texts in quotes, quoted names, comments and dollar-quoted bodies stay as written.
class PostgresDialect
{
public:
    // Names of the database's tables, views, indexes and columns, by their ASCII-lower-case
    // form, spelled as the database spells them.
    using Spellings = QHash<QString, QString>;

    struct Translation
    {
        QByteArray text; // UTF-8, for the server
        int parameters = 0; // how many `?` became $1..$n
        // The names given after AS, by lower-case form, as the statement spells them: the
        // server reports an unquoted label in lower case.
        Spellings labels;
        QString command; // the first word, upper case: SELECT, INSERT, CREATE...
        QString insertTable; // for INSERT: the table, as the database spells it
        QStringList insertColumns; // for INSERT: the columns it names, empty when it names none
    };

    static Translation translate(const QString& sql, const Spellings& spellings);
    // A name quoted for the server, spelled as the database spells it when it knows the name.
    static QString quote(const QString& name, const Spellings& spellings);
    // Lower case for A-Z only, as both engines fold names.
    static QString foldName(const QString& name);
    // Whether the statement changes tables, views or indexes, so that names must be read again.
    static bool changesSchema(const QString& command);
};
