-- SPDX-License-Identifier: GPL-3.0-or-later
-- The web service's login (veltrane-web, docs/server.md): the service connects as a login of
-- its own, here veltrane_web, with its password in the ~/.pgpass of the account that runs it, and
-- gets the school's web rights, the group role veltrane_<database>_web that upgrade step 12 made:
-- it reads what the pages show and the users' password hashes, which it checks, writes the record
-- of logins and the working tables, and writes marks only where the user it acts for may enter
-- them (a teacher: the classes and subjects given in 用户管理), which the server checks itself.
--
-- Run it as the owner once the school's tables are there:
--
--   psql "service=school-owner" -f web-role.sql
--
-- For a role of another name, replace veltrane_web below.
DO $$
BEGIN
    EXECUTE format('GRANT %I TO veltrane_web', (SELECT "WebRole" FROM veltrane_rights));
END $$;
