-- SPDX-License-Identifier: GPL-3.0-or-later
-- No statement needs tblExam in mark order any more. The list of every mark (score entry,
-- 学生成绩查询分析) is read as the marks' keys and values and ordered by the program
-- (MarkList::ReadAll); the rest pick marks by student, or by exam and subject, through the other
-- indexes. Only a read of the whole view qryExam (what the list falls back to when a mark is
-- stored as something other than a number) now has the engine sort every mark.
-- The index in mark order cost every write of marks the most of the four: a new mark lands at a
-- random place in it, so the marks of one exam written at once (an import: 29,160 in a large
-- school) touched nearly every one of its pages, about 40 % of the engine's own time for them.
DROP INDEX ixExamRanked;
