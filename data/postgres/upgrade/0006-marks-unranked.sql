-- SPDX-License-Identifier: GPL-3.0-or-later
-- tblExam keeps no index in mark order (data/sqlite/upgrade/0006-marks-unranked.sql says why).
DROP INDEX "ixExamRanked";
