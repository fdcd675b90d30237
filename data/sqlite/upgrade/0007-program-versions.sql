-- SPDX-License-Identifier: GPL-3.0-or-later
-- Which program made the database and which programs upgraded it: a row for each, written in the
-- transaction that made or upgraded it, the newest last. veltrane-admin check shows the newest, so
-- that a school that reports a fault can say which program last changed its tables.
CREATE TABLE tblProgramVersion (
    ID             INTEGER PRIMARY KEY,
    ProgramVersion TEXT NOT NULL,   -- as `veltrane --version` gives it: "1.2.0", "1.2.0+5.g1a2b3c4"
    FromVersion    INTEGER NOT NULL, -- the schema version before; 0 when this program made the database
    ToVersion      INTEGER NOT NULL, -- the schema version after
    RecordedAt     TEXT NOT NULL     -- the computer's local time, yyyy-MM-dd HH:mm:ss
);
