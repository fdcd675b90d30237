-- SPDX-License-Identifier: GPL-3.0-or-later
-- The rights a server holds (data/postgres/upgrade/0008-server-rights.sql): a login for each
-- person, users and levels changed only through functions that check the caller's level, the
-- record of mark changes written by the server's own trigger. A file holds no rights: whoever may
-- write it may change anything in it, so the program checks the levels and writes the record of
-- mark changes itself (MarkWriter), as before. Nothing changes in a file.
SELECT 1;
