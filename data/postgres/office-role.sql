-- SPDX-License-Identifier: GPL-3.0-or-later
-- A login shared by the computers of a small office, instead of a login for each person
-- (docs/server.md): every computer logs in as veltrane_office, with the password in its
-- ~/.pgpass, and the program checks its users' names and passwords itself, as on a file. The
-- role gets the school's rights through the school's group role, and reads the users' password
-- hashes, which the program checks. What the server can then not hold: the person who changes a
-- mark, or a user, is only whoever the program (or anyone with that password, in psql) says it is.
--
-- Run it as the owner once the school's tables are there (init, copy or upgrade made them):
--
--   psql "service=school-owner" -f office-role.sql
--
-- For a role of another name, replace veltrane_office below.
DO $$
BEGIN
    EXECUTE format('GRANT %I TO veltrane_office', (SELECT "GroupRole" FROM veltrane_rights));
END $$;
GRANT SELECT ("PassWord") ON "tblUser" TO veltrane_office;
