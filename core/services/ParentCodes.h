// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class Database;

// A parent's code: 12 characters from an alphabet of 32 without look-alikes (no 0, O, 1, I),
// 60 random bits, that open one student's results in the web service. The office makes them
// (a sheet of codes per class, or on the score slips) and gives them out; the database keeps
// only their argon2id hash with the school's salt (tblParentCode), so that a code typed is
// found by its hash and a copy of the database gives no code away. A new code replaces the
// student's old one, which stops working.
namespace ParentCodes {

constexpr int Length = 12;

QString Alphabet();
// A new code, from the system's random source.
QString Make();
// The code in its stored form (upper case, without the blanks and dashes it is printed and may
// be typed with); empty for a text that is no code.
QString Normalise(const QString& typed);
// The code in groups of four, as it is printed: "ABCD-EFGH-JKLM".
QString Grouped(const QString& code);

struct Issued
{
    qint64 student = 0;
    QString code;
};
// New codes for the students, each replacing the one the student had, in one write
// transaction; a student no longer in the database gets none. The hashes are made before the
// write. Throws DbError.
QList<Issued> Issue(Database& db, const QList<qint64>& students, const QDateTime& now);
// The student whose code `typed` is; nothing for a text that is no code or no student's code.
// Throws DbError.
std::optional<qint64> Find(Database& db, const QString& typed);
// When the student's code was made; empty when the student has none.
QString MadeAt(Database& db, qint64 student);

} // namespace ParentCodes
