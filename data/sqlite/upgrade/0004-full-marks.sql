-- SPDX-License-Identifier: GPL-3.0-or-later
-- What each subject is marked out of, and the lines the statistics count against: 满分 (the
-- full mark), 及格线 (a mark at or above it passes), 优秀线 (at or above it is excellent) and
-- 低分线 (below it is a low mark); and the day each exam was held.
--
-- They live in tables of their own, keyed by the subject and the exam: the name lists keep
-- their shape, and with it the order in which the choice boxes list their names.

-- A subject's own full mark and lines; a subject without a row is marked out of 100, with the
-- lines at 60, 85 and 40.
CREATE TABLE tblSubjectMarks (
    SubjectID INTEGER PRIMARY KEY,
    满分      REAL NOT NULL,
    及格线    REAL NOT NULL,
    优秀线    REAL NOT NULL,
    低分线    REAL NOT NULL
);

-- No stored mark may lie above its full mark: a subject with marks above 100 was marked out
-- of 150.
INSERT INTO tblSubjectMarks (SubjectID, 满分, 及格线, 优秀线, 低分线)
SELECT ID, 150, 90, 127.5, 60 FROM tblSubject WHERE ID IN (SELECT SubjectID FROM tblExam WHERE Mark > 100);

-- An exam whose paper of a subject was marked out of something else than the subject's full
-- mark: its own full mark and lines, which the exam's marks and statistics go by.
CREATE TABLE tblExamSubject (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    ExamID    INTEGER NOT NULL,
    SubjectID INTEGER NOT NULL,
    满分      REAL NOT NULL,
    及格线    REAL NOT NULL,
    优秀线    REAL NOT NULL,
    低分线    REAL NOT NULL
);
CREATE UNIQUE INDEX uqExamSubject ON tblExamSubject (ExamID, SubjectID);

-- Marks above 150 in an exam: that exam's paper had a full mark of its own, taken as its
-- highest mark rounded up to ten, with the lines at 60 %, 85 % and 40 % of it.
INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线)
SELECT ExamID, SubjectID, f, f * 0.6, f * 0.85, f * 0.4
FROM (SELECT ExamID, SubjectID, CAST((MAX(Mark) + 9.999999) / 10 AS INTEGER) * 10.0 AS f
      FROM tblExam WHERE Mark > 150 GROUP BY ExamID, SubjectID);

-- The day an exam was held (考试日期), where it is known: it orders the exams in the trends;
-- exams without one follow the dated ones in the order they were added.
CREATE TABLE tblExamDate (
    ExamID   INTEGER PRIMARY KEY,
    考试日期 DATE NOT NULL
);
