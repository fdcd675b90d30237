-- SPDX-License-Identifier: GPL-3.0-or-later
-- Teachers and parents in a browser (veltrane-web).
--
-- 任课教师 are users of level 4: they log in to the web service only, with the program's
-- password hash, and enter marks for the classes and subjects they teach. A class is a grade's
-- class (YearID, ClassID), as the students have them.
CREATE TABLE tblTeacherClass (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    UserKey   INTEGER NOT NULL,
    YearID    INTEGER NOT NULL,
    ClassID   INTEGER NOT NULL,
    SubjectID INTEGER NOT NULL
);
CREATE UNIQUE INDEX uqTeacherClass ON tblTeacherClass (UserKey, YearID, ClassID, SubjectID);

-- A parent's code for one student opens that student's results. The code itself is never
-- stored: CodeHash is its argon2id hash with the school's salt (tblParentSetting), so that a
-- code typed is found by its hash; a new code replaces the row. MadeAt: local time.
CREATE TABLE tblParentCode (
    ID        INTEGER PRIMARY KEY AUTOINCREMENT,
    StudentID INTEGER NOT NULL,
    CodeHash  TEXT NOT NULL,
    MadeAt    TEXT NOT NULL
);
CREATE UNIQUE INDEX uqParentCodeStudent ON tblParentCode (StudentID);
CREATE UNIQUE INDEX uqParentCodeHash ON tblParentCode (CodeHash);

-- The exams parents see, each from its time on (local time, yyyy-MM-ddTHH:mm:ss).
CREATE TABLE tblPublishedExam (
    ID          INTEGER PRIMARY KEY AUTOINCREMENT,
    ExamID      INTEGER NOT NULL,
    PublishFrom TEXT NOT NULL
);
CREATE UNIQUE INDEX uqPublishedExam ON tblPublishedExam (ExamID);

-- The school's one row of what parents see: RankShown 0 no ranks (many schools may not publish
-- them), 1 the rank in the class, 2 in the class and in the grade; and the salt of the codes'
-- hashes, made once for the school.
CREATE TABLE tblParentSetting (
    ID        INTEGER PRIMARY KEY CHECK (ID = 1),
    RankShown INTEGER NOT NULL DEFAULT 0 CHECK (RankShown IN (0, 1, 2)),
    CodeSalt  TEXT NOT NULL
);
INSERT INTO tblParentSetting (ID, RankShown, CodeSalt) VALUES (1, 0, lower(hex(randomblob(16))));

-- Every login to the web service of a user of the school, and its end: 结果 登录 (logged in),
-- 密码错误 (a wrong password), 暂停 (refused while too many wrong passwords wait out their time),
-- 退出 (logged out). No address: nothing personal is kept.
CREATE TABLE tblLoginLog (
    ID   INTEGER PRIMARY KEY AUTOINCREMENT,
    时间 TEXT NOT NULL,
    用户 TEXT COLLATE NOCASE NOT NULL,
    来源 TEXT NOT NULL,
    结果 TEXT NOT NULL
);
