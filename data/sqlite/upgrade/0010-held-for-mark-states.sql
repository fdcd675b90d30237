-- SPDX-License-Identifier: GPL-3.0-or-later
-- Version 10 is the marks' states (缺考, 免考) of another branch; until it is joined here this step
-- changes nothing, so that the teachers' and parents' step keeps its number.
SELECT 1;
