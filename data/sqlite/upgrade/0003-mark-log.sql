-- SPDX-License-Identifier: GPL-3.0-or-later
-- The record of every mark change: one row for every mark added, changed or deleted, written
-- by the marks path in the same transaction as the change itself, so that a change that was not
-- saved leaves no row and a saved one always has its row.
--
-- 时间 is the moment of the change in the writing computer's local time with its offset from UTC,
-- ISO 8601 ("2024-11-05T09:30:00+08:00"): the office reads it as its own clock shows it, and a
-- day's rows are the texts that begin with that day. Rows are listed newest first by ID, the
-- order in which they were written. The student, exam and subject are kept by key and by the
-- name or number they had then, so that a row still says what it was about after a student or a
-- name is gone.
-- 原成绩 is null for a mark added, 新成绩 null for a mark deleted.
CREATE TABLE tblMarkLog (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    时间      TEXT NOT NULL,
    用户      TEXT COLLATE NOCASE,
    计算机    TEXT COLLATE NOCASE,
    StudentID INTEGER,
    学号      TEXT COLLATE NOCASE,
    ExamID    INTEGER,
    考试名称  TEXT COLLATE NOCASE,
    SubjectID INTEGER,
    科目      TEXT COLLATE NOCASE,
    原成绩    REAL,
    新成绩    REAL,
    来源      TEXT COLLATE NOCASE
);
CREATE INDEX ixMarkLogTime ON tblMarkLog (时间);
CREATE INDEX ixMarkLogStudent ON tblMarkLog (StudentID);

-- Rows are only ever added: nothing changes or deletes one, whoever tries.
CREATE TRIGGER trgMarkLogNoUpdate BEFORE UPDATE ON tblMarkLog
BEGIN
    SELECT RAISE(ABORT, '成绩修改记录只能添加，不能修改。');
END;
CREATE TRIGGER trgMarkLogNoDelete BEFORE DELETE ON tblMarkLog
BEGIN
    SELECT RAISE(ABORT, '成绩修改记录只能添加，不能删除。');
END;
