-- SPDX-License-Identifier: GPL-3.0-or-later
-- On a server, writers of marks work side by side, and an exam's counter of the data stamp moves
-- when the transaction commits (data/postgres/upgrade/0011-marks-side-by-side.sql). A file admits
-- one writer at a time: nothing changes in a file.
SELECT 1;
