-- SPDX-License-Identifier: GPL-3.0-or-later
-- The database of a Veltrane school office. The program opens these tables and saved queries
-- by name and never creates or alters them; veltrane-admin makes a new file from this text.
--
-- Text columns compare without regard to letter case (COLLATE NOCASE), as the windows expect
-- of the database: "qryexam" finds qryExam, "ABC" finds the class "abc".
-- Keys never come back once used (AUTOINCREMENT): a mark or student that still refers to a
-- deleted class or exam name must not silently belong to the next one added.

PRAGMA application_id = 1447382100; -- 'VELT'
PRAGMA user_version = 1;

CREATE TABLE tblUser (
    UserID    INTEGER,                      -- the level number when the user was added
    UserName  TEXT COLLATE NOCASE NOT NULL,
    PassWord  TEXT,                         -- $argon2id$... or, in old rows, as entered
    UserLevel INTEGER,                      -- 1 super administrator, 2 administrator, 3 user
    UserKey   INTEGER PRIMARY KEY AUTOINCREMENT -- identity of the row; never shown
);
CREATE UNIQUE INDEX uqUserName ON tblUser (UserName COLLATE NOCASE);

CREATE TABLE tblYear (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    年级名称 TEXT COLLATE NOCASE
);
CREATE INDEX ixYearName ON tblYear (年级名称);

CREATE TABLE tblClass (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    班级名称 TEXT COLLATE NOCASE
);
CREATE INDEX ixClassName ON tblClass (班级名称);

CREATE TABLE tblSubject (
    ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    科目 TEXT COLLATE NOCASE
);
CREATE INDEX ixSubjectName ON tblSubject (科目);

CREATE TABLE tblExamInfo (
    ID       INTEGER PRIMARY KEY AUTOINCREMENT,
    考试名称 TEXT COLLATE NOCASE
);
CREATE INDEX ixExamInfoName ON tblExamInfo (考试名称);

-- The first three columns stay in this order: grids read them by position.
CREATE TABLE tblStudent (
    ID         INTEGER PRIMARY KEY AUTOINCREMENT,
    学号       TEXT COLLATE NOCASE,
    名字       TEXT COLLATE NOCASE,
    性别       TEXT COLLATE NOCASE,
    年龄       NUMERIC,
    联系电话   TEXT COLLATE NOCASE,
    家庭地址   TEXT COLLATE NOCASE,
    民族       TEXT COLLATE NOCASE,
    籍贯       TEXT COLLATE NOCASE,
    出生年月日 DATE,
    ClassID    INTEGER,
    YearID     INTEGER
);
-- Two computers saving the same student number at once still store it only once.
CREATE UNIQUE INDEX uqStudentNo ON tblStudent (学号);
CREATE INDEX ixStudentClass ON tblStudent (YearID, ClassID);
CREATE INDEX ixStudentName ON tblStudent (名字);

CREATE TABLE tblExam (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    SubjectID INTEGER,
    StudentID INTEGER,
    ExamID    INTEGER,
    Mark      REAL
);
-- At most one mark per student, subject and exam, also when two computers record it at once.
CREATE UNIQUE INDEX uqExamMark ON tblExam (StudentID, SubjectID, ExamID);
-- The whole list of marks comes best mark first.
CREATE INDEX ixExamRanked ON tblExam (Mark DESC, StudentID, ExamID, SubjectID);
CREATE INDEX ixExamExamSubject ON tblExam (ExamID, SubjectID, StudentID, Mark);
-- The rebuilds of the working tables read only these two: the student totals stream this one
-- in student and exam order without a sort; the class sums read ixExamExamSubject one range
-- of student keys at a time.
CREATE INDEX ixExamStudent ON tblExam (StudentID, ExamID, SubjectID, Mark);

-- Working tables, rebuilt by the analysis windows each time they open.
CREATE TABLE tblStudentHz (
    考试名称 TEXT COLLATE NOCASE,
    Mark     REAL,
    ID       INTEGER
);
-- No index: the rebuild writes every student's total of every exam (about 120,000 rows in a
-- large school), and an index would cost more there than it saves the analysis, which reads
-- one exam's rows in a few milliseconds without it.

CREATE TABLE tblBjHz (
    考试名称 TEXT COLLATE NOCASE,
    科目     TEXT COLLATE NOCASE,
    平均分   REAL,
    Mark     REAL,
    ClassID  INTEGER,
    YearID   INTEGER
);
CREATE INDEX ixBjHzExamSubject ON tblBjHz (考试名称, 科目);

CREATE TABLE tblBjZCJ (
    考试名称 TEXT COLLATE NOCASE,
    Mark     REAL,
    ClassID  INTEGER,
    YearID   INTEGER
);
CREATE INDEX ixBjZCJExam ON tblBjZCJ (考试名称);

-- Saved queries. Where a window ranks by position, the order is total: equal values are
-- broken by keys, so the same data always give the same ranks. A mark counts only while its
-- student, grade, class, exam name and subject all still exist; the student list shows every
-- student, with empty names where a grade or class was deleted.

CREATE VIEW qryStudent AS
SELECT y.年级名称 AS 年级名称, c.班级名称 AS 班级名称, s.*
FROM tblStudent AS s
LEFT JOIN tblYear AS y ON y.ID = s.YearID
LEFT JOIN tblClass AS c ON c.ID = s.ClassID
ORDER BY s.ID;

CREATE VIEW qryExam AS
SELECT s.ID AS ID, s.名字 AS 名字, y.年级名称 AS 年级名称, c.班级名称 AS 班级名称,
       s.ClassID AS ClassID, s.YearID AS YearID, i.考试名称 AS 考试名称, j.科目 AS 科目, e.Mark AS Mark
FROM tblExam AS e
JOIN tblStudent AS s ON s.ID = e.StudentID
JOIN tblYear AS y ON y.ID = s.YearID
JOIN tblClass AS c ON c.ID = s.ClassID
JOIN tblExamInfo AS i ON i.ID = e.ExamID
JOIN tblSubject AS j ON j.ID = e.SubjectID
ORDER BY e.Mark DESC, e.StudentID, e.ExamID, e.SubjectID;

CREATE VIEW qry学生参加过的考试 AS
SELECT DISTINCT 考试名称, ID FROM qryExam;

CREATE VIEW qryStudent汇总 AS
SELECT h.ID AS ID, s.名字 AS 名字, y.年级名称 AS 年级名称, c.班级名称 AS 班级名称,
       h.考试名称 AS 考试名称, h.Mark AS Mark
FROM tblStudentHz AS h
JOIN tblStudent AS s ON s.ID = h.ID
JOIN tblYear AS y ON y.ID = s.YearID
JOIN tblClass AS c ON c.ID = s.ClassID
ORDER BY h.Mark DESC, h.ID, h.考试名称;

CREATE VIEW qr班级参加过的考试 AS
SELECT DISTINCT 考试名称, 科目, ClassID, YearID, 年级名称, 班级名称 FROM qryExam;

-- Classes rank by their average in the subject, then by their total.
CREATE VIEW qryBjHz AS
SELECT y.年级名称 AS 年级名称, c.班级名称 AS 班级名称, b.考试名称 AS 考试名称, b.科目 AS 科目,
       b.平均分 AS 平均分, b.Mark AS Mark, b.ClassID AS ClassID, b.YearID AS YearID
FROM tblBjHz AS b
JOIN tblYear AS y ON y.ID = b.YearID
JOIN tblClass AS c ON c.ID = b.ClassID
ORDER BY b.平均分 DESC, b.Mark DESC, b.YearID, b.ClassID, b.考试名称, b.科目;

-- One row per class and exam, whether the working table holds it once or once per subject.
CREATE VIEW qryBj总成绩 AS
SELECT y.年级名称 AS 年级名称, c.班级名称 AS 班级名称, b.考试名称 AS 考试名称, MAX(b.Mark) AS Mark,
       b.ClassID AS ClassID, b.YearID AS YearID
FROM tblBjZCJ AS b
JOIN tblYear AS y ON y.ID = b.YearID
JOIN tblClass AS c ON c.ID = b.ClassID
GROUP BY b.考试名称, b.YearID, b.ClassID, y.年级名称, c.班级名称
ORDER BY MAX(b.Mark) DESC, b.YearID, b.ClassID, b.考试名称;
