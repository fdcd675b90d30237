// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A disk that fills up when a test says so. Installed as the default file layer of SQLite in
// this process, it hands every call to the system's own layer, so the program's engine uses it
// unchanged; it counts the write points (every write, sync and truncation of a database file
// or its rollback journal, on any connection and thread) and, once armed, fails one of them
// as a full disk does: a write or truncation with SQLITE_FULL, a sync with SQLITE_IOERR_FSYNC.
// Syncs are counted but not carried out (a test never loses power), which keeps such tests
// quick.
//
// A test steps the failure over every write point of one operation: for n = 1, 2, ... it
// arms the n-th, runs the operation and checks what is left, until the operation no longer
// reaches the n-th write point.
class FailingVfs
{
public:
    // Makes this the default file layer; again is harmless. Call it before connections open.
    static void Install();

    // The n-th write point from now (1 = the next one) fails. With `persistent`, every later
    // one fails as well, as on a disk that stays full; otherwise only that one.
    static void FailAt(int n, bool persistent);
    // Every write goes through again.
    static void Disarm();

    // Whether a write point failed since the last FailAt.
    static bool Failed();
    // The write points counted since the last FailAt.
    static int WritePoints();
};
