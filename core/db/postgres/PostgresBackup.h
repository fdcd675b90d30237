// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

// A backup of a school on a database server: pg_dump's custom format, the form pg_restore reads
// (docs/server.md says how to restore it). pg_dump reads the
// whole database in one snapshot, so the copy is consistent while other computers write.
namespace PostgresBackup {

// Writes the dump of the database at `connection` (libpq's connection string or URI) to
// `target`, whole or not at all (AtomicFile): the target is replaced only when pg_dump ended
// with exit code 0 and pg_restore --list read the file; otherwise DbError with the program's own
// words (a full disk says so), and the target is as it was. `serverVersion` is libpq's number
// for the server (150004): pg_dump must be at least as new. A `password` (one the user typed at
// start) reaches pg_dump through a password file in memory only this user may read, never a
// file on a disk or a command line. `stopped`, asked while pg_dump runs, ends it early: DbError,
// and no file. pg_dump ends when this process does, killed or not.
void write(const QString& connection, int serverVersion, const QString& target, const QString& password = {},
           const std::function<bool()>& stopped = {});

// Reads the dump `file` into the empty database at `connection` with pg_restore, in one
// transaction (all of it or nothing), its objects owned by the connection's role, stopping at the
// first error: DbError with pg_restore's words. A file that pg_restore --list does not read as a
// dump with tables' data is refused before anything is written. `password` as for write().
void restore(const QString& connection, int serverVersion, const QString& file, const QString& password = {});

// The client program `name` (pg_dump, pg_restore) for a server of `serverVersion`: the one of
// the server's major version, else the newest installed that is newer, else the one on PATH.
QString clientProgram(const QString& name, int serverVersion);

} // namespace PostgresBackup
