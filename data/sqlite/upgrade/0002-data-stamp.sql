-- SPDX-License-Identifier: GPL-3.0-or-later
-- The data stamp: counters that move with every write to the tables the working tables are
-- built from, whoever writes (this program, an older copy on another computer, a script), since
-- the triggers below live in the file. Each working table records the counters it was built
-- from: an analysis window that finds them unchanged needs no rebuild, and one that finds only
-- some exams' marks changed rebuilds only those exams' rows.

-- Moved by every change to the students and the names that the rebuilds read: a change of any
-- of them means a rebuild of everything.
CREATE TABLE tblDataStamp (
    Stamp INTEGER NOT NULL
);
INSERT INTO tblDataStamp (Stamp) VALUES (1);

-- One row per exam key, moved by every change to a mark of that exam (both exams' rows when a
-- mark moves from one exam to another).
CREATE TABLE tblExamStamp (
    ExamID INTEGER PRIMARY KEY,
    Stamp  INTEGER NOT NULL
);
INSERT INTO tblExamStamp (ExamID, Stamp) SELECT ID, 1 FROM tblExamInfo;

-- What each working table was built from: the data stamp, and every exam's stamp.
CREATE TABLE tblWorkStamp (
    WorkTable TEXT NOT NULL PRIMARY KEY,
    DataStamp INTEGER NOT NULL
);
CREATE TABLE tblWorkExamStamp (
    WorkTable TEXT NOT NULL,
    ExamID    INTEGER NOT NULL,
    Stamp     INTEGER NOT NULL,
    PRIMARY KEY (WorkTable, ExamID)
);

-- The marks.
CREATE TRIGGER trgStampExamInsert AFTER INSERT ON tblExam
BEGIN
    UPDATE tblExamStamp SET Stamp = Stamp + 1 WHERE ExamID = NEW.ExamID;
END;
CREATE TRIGGER trgStampExamUpdate AFTER UPDATE ON tblExam
BEGIN
    UPDATE tblExamStamp SET Stamp = Stamp + 1 WHERE ExamID = NEW.ExamID OR ExamID = OLD.ExamID;
END;
CREATE TRIGGER trgStampExamDelete AFTER DELETE ON tblExam
BEGIN
    UPDATE tblExamStamp SET Stamp = Stamp + 1 WHERE ExamID = OLD.ExamID;
END;

-- The exam names: a new exam gets its own stamp row.
CREATE TRIGGER trgStampExamInfoInsert AFTER INSERT ON tblExamInfo
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
    INSERT INTO tblExamStamp (ExamID, Stamp)
    SELECT NEW.ID, 1 WHERE NOT EXISTS (SELECT 1 FROM tblExamStamp WHERE ExamID = NEW.ID);
END;
CREATE TRIGGER trgStampExamInfoUpdate AFTER UPDATE OF ID, 考试名称 ON tblExamInfo
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
    INSERT INTO tblExamStamp (ExamID, Stamp)
    SELECT NEW.ID, 1 WHERE NOT EXISTS (SELECT 1 FROM tblExamStamp WHERE ExamID = NEW.ID);
END;
CREATE TRIGGER trgStampExamInfoDelete AFTER DELETE ON tblExamInfo
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;

-- The rebuilds read of a student only the key, the class and the grade; of a grade or a class
-- only that it exists (the names come from the saved queries at reading time); of a subject
-- its key and name.
CREATE TRIGGER trgStampStudentInsert AFTER INSERT ON tblStudent
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampStudentUpdate AFTER UPDATE OF ID, ClassID, YearID ON tblStudent
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampStudentDelete AFTER DELETE ON tblStudent
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampYearInsert AFTER INSERT ON tblYear
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampYearUpdate AFTER UPDATE OF ID ON tblYear
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampYearDelete AFTER DELETE ON tblYear
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampClassInsert AFTER INSERT ON tblClass
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampClassUpdate AFTER UPDATE OF ID ON tblClass
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampClassDelete AFTER DELETE ON tblClass
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampSubjectInsert AFTER INSERT ON tblSubject
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampSubjectUpdate AFTER UPDATE OF ID, 科目 ON tblSubject
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;
CREATE TRIGGER trgStampSubjectDelete AFTER DELETE ON tblSubject
BEGIN
    UPDATE tblDataStamp SET Stamp = Stamp + 1;
END;

-- The list of marks carries the exam and subject keys of each mark, by which its order breaks
-- ties: a window that records a mark places the new row among the rows it shows.
DROP VIEW qryExam;
CREATE VIEW qryExam AS
SELECT s.ID AS ID, s.名字 AS 名字, y.年级名称 AS 年级名称, c.班级名称 AS 班级名称,
       s.ClassID AS ClassID, s.YearID AS YearID, i.考试名称 AS 考试名称, j.科目 AS 科目, e.Mark AS Mark,
       e.ExamID AS ExamID, e.SubjectID AS SubjectID
FROM tblExam AS e
JOIN tblStudent AS s ON s.ID = e.StudentID
JOIN tblYear AS y ON y.ID = s.YearID
JOIN tblClass AS c ON c.ID = s.ClassID
JOIN tblExamInfo AS i ON i.ID = e.ExamID
JOIN tblSubject AS j ON j.ID = e.SubjectID
ORDER BY e.Mark DESC, e.StudentID, e.ExamID, e.SubjectID;
