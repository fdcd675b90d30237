-- SPDX-License-Identifier: GPL-3.0-or-later
-- The data stamp, as data/sqlite/upgrade/0002-data-stamp.sql keeps it in a file: counters that
-- move with every write to the tables the working tables are built from, whoever writes, and
-- what each working table was built from. The marks' counters move once per statement (a batch
-- of marks moves each of its exams once), the others with every statement that may change what
-- a rebuild reads.

CREATE TABLE "tblDataStamp" (
    "Stamp" bigint NOT NULL
);
INSERT INTO "tblDataStamp" ("Stamp") VALUES (1);

CREATE TABLE "tblExamStamp" (
    "ExamID" bigint NOT NULL PRIMARY KEY,
    "Stamp"  bigint NOT NULL
);
INSERT INTO "tblExamStamp" ("ExamID", "Stamp") SELECT "ID", 1 FROM "tblExamInfo";

CREATE TABLE "tblWorkStamp" (
    "WorkTable" text NOT NULL PRIMARY KEY,
    "DataStamp" bigint NOT NULL
);
CREATE TABLE "tblWorkExamStamp" (
    "WorkTable" text NOT NULL,
    "ExamID"    bigint NOT NULL,
    "Stamp"     bigint NOT NULL,
    PRIMARY KEY ("WorkTable", "ExamID")
);

-- The marks: the exams of the rows a statement inserted, changed (before and after) or deleted.
CREATE FUNCTION "fnStampMarksInserted"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "tblExamStamp" SET "Stamp" = "Stamp" + 1 WHERE "ExamID" IN (SELECT "ExamID" FROM new_rows);
    RETURN NULL;
END $$;
CREATE FUNCTION "fnStampMarksUpdated"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "tblExamStamp" SET "Stamp" = "Stamp" + 1
    WHERE "ExamID" IN (SELECT "ExamID" FROM new_rows UNION SELECT "ExamID" FROM old_rows);
    RETURN NULL;
END $$;
CREATE FUNCTION "fnStampMarksDeleted"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "tblExamStamp" SET "Stamp" = "Stamp" + 1 WHERE "ExamID" IN (SELECT "ExamID" FROM old_rows);
    RETURN NULL;
END $$;
CREATE TRIGGER "trgStampExamInsert" AFTER INSERT ON "tblExam"
    REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION "fnStampMarksInserted"();
CREATE TRIGGER "trgStampExamUpdate" AFTER UPDATE ON "tblExam"
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION "fnStampMarksUpdated"();
CREATE TRIGGER "trgStampExamDelete" AFTER DELETE ON "tblExam"
    REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION "fnStampMarksDeleted"();

-- Everything else: the data stamp; a new exam key gets its own counter.
CREATE FUNCTION "fnStampData"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    UPDATE "tblDataStamp" SET "Stamp" = "Stamp" + 1;
    RETURN NULL;
END $$;
CREATE FUNCTION "fnStampExamKeys"() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO "tblExamStamp" ("ExamID", "Stamp") SELECT DISTINCT "ID", 1 FROM new_rows
    ON CONFLICT ("ExamID") DO NOTHING;
    RETURN NULL;
END $$;
CREATE TRIGGER "trgStampExamInfoKeysInsert" AFTER INSERT ON "tblExamInfo"
    REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION "fnStampExamKeys"();
CREATE TRIGGER "trgStampExamInfoKeysUpdate" AFTER UPDATE ON "tblExamInfo"
    REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION "fnStampExamKeys"();
CREATE TRIGGER "trgStampExamInfo" AFTER INSERT OR DELETE OR UPDATE OF "ID", "考试名称" ON "tblExamInfo"
    FOR EACH STATEMENT EXECUTE FUNCTION "fnStampData"();
CREATE TRIGGER "trgStampStudent" AFTER INSERT OR DELETE OR UPDATE OF "ID", "ClassID", "YearID" ON "tblStudent"
    FOR EACH STATEMENT EXECUTE FUNCTION "fnStampData"();
CREATE TRIGGER "trgStampYear" AFTER INSERT OR DELETE OR UPDATE OF "ID" ON "tblYear"
    FOR EACH STATEMENT EXECUTE FUNCTION "fnStampData"();
CREATE TRIGGER "trgStampClass" AFTER INSERT OR DELETE OR UPDATE OF "ID" ON "tblClass"
    FOR EACH STATEMENT EXECUTE FUNCTION "fnStampData"();
CREATE TRIGGER "trgStampSubject" AFTER INSERT OR DELETE OR UPDATE OF "ID", "科目" ON "tblSubject"
    FOR EACH STATEMENT EXECUTE FUNCTION "fnStampData"();

-- The list of marks carries the exam and subject keys of each mark (added at its end).
CREATE OR REPLACE VIEW "qryExam" AS
SELECT s."ID" AS "ID", s."名字" AS "名字", y."年级名称" AS "年级名称", c."班级名称" AS "班级名称",
       s."ClassID" AS "ClassID", s."YearID" AS "YearID", i."考试名称" AS "考试名称", j."科目" AS "科目",
       e."Mark" AS "Mark", e."ExamID" AS "ExamID", e."SubjectID" AS "SubjectID"
FROM "tblExam" AS e
JOIN "tblStudent" AS s ON s."ID" = e."StudentID"
JOIN "tblYear" AS y ON y."ID" = s."YearID"
JOIN "tblClass" AS c ON c."ID" = s."ClassID"
JOIN "tblExamInfo" AS i ON i."ID" = e."ExamID"
JOIN "tblSubject" AS j ON j."ID" = e."SubjectID"
ORDER BY e."Mark" DESC, e."StudentID", e."ExamID", e."SubjectID";
