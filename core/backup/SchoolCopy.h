// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"

#include <QByteArray>
#include <QList>
#include <QString>

class Engine;

// A whole school copied from one database to another: a file to a server (an office that grows
// past one computer), a server to a file, or a file to a file.
namespace SchoolCopy {

// What a table holds, the same on either engine for the same rows: the number of rows and a
// SHA-256 of all of them in key order (rows without a key in the order of their text), each
// row as canonical text (a kind and a value per cell: a text as the very bytes stored, a number
// the same number whether it came as a whole or a real number).
struct TableFigures
{
    QString table;
    qint64 rows = 0;
    QByteArray sha256;
    bool operator==(const TableFigures& other) const = default;
};

// The figures of every table of the program's schema in the open database.
QList<TableFigures> Figures(Engine& engine);

struct Report
{
    int version = 0; // of the schema, the same on both sides
    QList<TableFigures> tables; // the same on both sides
};

// Copies the school at `source` to `target`: a file that does not exist yet, or a database on a
// server that has none of the program's tables. All of it happens in one transaction on the
// target: the schema at the source's version, every row with its own key, each key counter
// continued after the highest key the source has given, and before the commit the figures of
// every table compared on both sides. The source is read as one consistent state while other
// computers may go on writing to it. On any failure (a damaged source, a target that holds
// data, a row the target refuses, figures that differ) DbError says why and the target is as it
// was: no file, no table.
Report Copy(const DatabaseLocation& source, const DatabaseLocation& target);

} // namespace SchoolCopy
