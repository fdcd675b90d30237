-- SPDX-License-Identifier: GPL-3.0-or-later
-- The papers of an exam's subjects question by question, and the marks per question.
--
-- A paper belongs to one exam and one subject. Its questions keep the order in which the paper
-- prints them (序号, from 1) and their numbers as printed (题号: "1", "13(2)", "二.3"); its 满分 is
-- the sum of its questions' and always equals the full mark the exam's subject goes by
-- (tblExamSubject, which the paper's import writes where the exam has none of its own).
CREATE TABLE tblPaper (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    ExamID    INTEGER NOT NULL,
    SubjectID INTEGER NOT NULL
);
CREATE UNIQUE INDEX uqPaper ON tblPaper (ExamID, SubjectID);

-- 题型 is 客观题 (answered by letters, scored from 答案) or 主观题 (marked by hand).
-- 答案: the letters of the key of an objective question, in alphabetical order ("B", "ACD").
-- 部分分: what an answer gets that is a part of a key of several letters with no wrong letter;
-- null: half of 满分, rounded down to a multiple of 0.5. 选项数: how many options (A, B, …) the
-- question offers; null: four, or as many as the key's last letter needs.
CREATE TABLE tblPaperItem (
    ID      INTEGER PRIMARY KEY AUTOINCREMENT,
    PaperID INTEGER NOT NULL,
    序号    INTEGER NOT NULL,
    题号    TEXT COLLATE NOCASE NOT NULL,
    满分    REAL NOT NULL,
    题型    TEXT NOT NULL,
    答案    TEXT,
    部分分  REAL,
    选项数  INTEGER,
    知识点  TEXT COLLATE NOCASE
);
CREATE UNIQUE INDEX uqPaperItem ON tblPaperItem (PaperID, 序号);

-- A student's mark for one question, and for an objective question the letters given (作答).
-- A student who sat the paper has a mark for every question of it; one who did not has none.
-- The subject's mark in tblExam is the sum of them, written with them by the marks path.
-- No index by student: what is read by student (a student deleted, a mark typed by hand) goes
-- through the few papers (uqItemMark), and each index costs every one of the hundreds of
-- thousands of rows an exam's import writes.
CREATE TABLE tblItemMark (
    ID        INTEGER PRIMARY KEY,
    PaperID   INTEGER NOT NULL,
    StudentID INTEGER NOT NULL,
    ItemID    INTEGER NOT NULL,
    Mark      REAL NOT NULL,
    作答      TEXT
);
CREATE UNIQUE INDEX uqItemMark ON tblItemMark (PaperID, StudentID, ItemID);

-- The record of mark changes names the question of a change of a question's mark (null for a
-- subject's mark).
ALTER TABLE tblMarkLog ADD COLUMN 题号 TEXT COLLATE NOCASE;
