-- SPDX-License-Identifier: GPL-3.0-or-later
-- The record of mark changes is written with every mark and read seldom: an import of one exam
-- adds some 30,000 rows, a search of the record is an office's occasional question. Its two
-- indexes cost every write more than a search saves (a search reads the rows in the order they
-- were written, by their key, and a scan of a few hundred thousand rows takes well under a
-- second), so the record keeps none.
DROP INDEX ixMarkLogTime;
DROP INDEX ixMarkLogStudent;
