-- SPDX-License-Identifier: GPL-3.0-or-later
-- The record of mark changes keeps no index besides its key (data/sqlite/upgrade/
-- 0005-mark-log-unindexed.sql says why).
DROP INDEX "ixMarkLogTime";
DROP INDEX "ixMarkLogStudent";
