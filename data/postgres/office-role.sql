-- What the office computers' role may do on a school's database: the program's work and no
-- more. docs/server.md makes two roles: veltrane_owner, which
-- owns the database and its tables and which init and upgrade use, and veltrane_office, as
-- which every office computer logs in. Run this as veltrane_owner after init:
--
--   psql "service=school-owner" -f office-role.sql
--
-- Reading and writing the rows of the program's tables, and taking keys from their counters.
GRANT USAGE ON SCHEMA public TO veltrane_office;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO veltrane_office;
GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO veltrane_office;
-- The record of mark changes is only ever added to; the schema's version and the record of the
-- programs that made and upgraded the database are the owner's.
REVOKE UPDATE, DELETE, TRUNCATE ON "tblMarkLog" FROM veltrane_office;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON veltrane_schema FROM veltrane_office;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON "tblProgramVersion" FROM veltrane_office;
-- Tables and counters that later upgrade steps make get the same (a step that adds a record
-- that is only ever added to takes its UPDATE and DELETE back, as this file does above).
ALTER DEFAULT PRIVILEGES FOR ROLE veltrane_owner IN SCHEMA public
    GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO veltrane_office;
ALTER DEFAULT PRIVILEGES FOR ROLE veltrane_owner IN SCHEMA public
    GRANT USAGE, SELECT ON SEQUENCES TO veltrane_office;
