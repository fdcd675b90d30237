-- SPDX-License-Identifier: GPL-3.0-or-later
-- Version 11 is the district's step of another branch; until it is joined here this step changes
-- nothing, so that the teachers' and parents' step keeps its number.
SELECT 1;
