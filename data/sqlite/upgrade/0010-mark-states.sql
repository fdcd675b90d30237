-- SPDX-License-Identifier: GPL-3.0-or-later
-- A student who did not sit a paper (缺考) or was excused from it (免考) has a state of its own
-- for that exam and subject instead of a mark, told apart from a mark not yet entered (no row
-- anywhere). A place holds a mark in tblExam or a state here, never both: the marks path
-- (MarkWriter) takes the one away when it writes the other, in the same transaction.
--
-- States live beside the marks rather than in tblExam: every saved query, working table and
-- report reads tblExam.Mark, and a student with a state has no row there, so the absent and the
-- exempt stay out of every count, total, average and rank without a change to any of them.
CREATE TABLE tblMarkState (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    StudentID INTEGER NOT NULL,
    SubjectID INTEGER NOT NULL,
    ExamID    INTEGER NOT NULL,
    State     TEXT NOT NULL CHECK (State IN ('缺考', '免考'))
);
CREATE UNIQUE INDEX uqMarkState ON tblMarkState (StudentID, SubjectID, ExamID);
CREATE INDEX ixMarkStateExam ON tblMarkState (ExamID, SubjectID, StudentID);

-- No stamp of its own: the working tables read no state, and a state that takes a mark's place
-- deletes that mark from tblExam, whose triggers move the exam's stamp.

-- The record of mark changes records a change of state too: the state before and after, beside
-- the marks (a mark replaced by 缺考 has 原成绩 and 新状态).
ALTER TABLE tblMarkLog ADD COLUMN 原状态 TEXT COLLATE NOCASE;
ALTER TABLE tblMarkLog ADD COLUMN 新状态 TEXT COLLATE NOCASE;
