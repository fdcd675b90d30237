-- SPDX-License-Identifier: GPL-3.0-or-later
-- Writers of marks work side by side: an exam's counter of the data stamp (tblExamStamp) moves
-- when the transaction that changed its marks commits, not at its first statement. A counter moved
-- at once held that row for the rest of the transaction, so that every other computer writing
-- marks of the same exam waited for it (and, waiting longer than a lock may be waited for, failed):
-- ten imports of one exam's grades queued one behind the other. Now the marks' statement triggers
-- note the exam in veltrane_exam_changes, once per transaction, and a deferred trigger of that
-- table moves the counter and removes the note at the commit, in the same transaction: marks and
-- counter are seen together or not at all, as before.
CREATE TABLE veltrane_exam_changes (
    "Tx"     xid8   NOT NULL DEFAULT pg_current_xact_id(),
    "ExamID" bigint NOT NULL,
    PRIMARY KEY ("Tx", "ExamID")
);
-- The server's own table, written by its functions alone.
REVOKE ALL ON veltrane_exam_changes FROM PUBLIC;
DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_class WHERE relname = 'veltrane_rights' AND relnamespace = 'public'::regnamespace) THEN
        EXECUTE format('REVOKE ALL ON veltrane_exam_changes FROM %I', (SELECT "GroupRole" FROM veltrane_rights));
    END IF;
END $$;

-- A whole school copied in by its owner brings its own counters (as it brings its own record).
CREATE FUNCTION veltrane_note_exams(exams bigint[]) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF current_setting('veltrane.copy', true) = 'on' AND (SELECT kind FROM veltrane_caller()) = 'owner' THEN
        RETURN;
    END IF;
    INSERT INTO veltrane_exam_changes ("ExamID") SELECT DISTINCT e FROM unnest(exams) AS e
    ON CONFLICT DO NOTHING;
END $$;
CREATE FUNCTION veltrane_stamp_exam() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    UPDATE "tblExamStamp" SET "Stamp" = "Stamp" + 1 WHERE "ExamID" = NEW."ExamID";
    DELETE FROM veltrane_exam_changes WHERE "Tx" = NEW."Tx" AND "ExamID" = NEW."ExamID";
    RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION veltrane_note_exams(bigint[]), veltrane_stamp_exam() FROM PUBLIC;
CREATE CONSTRAINT TRIGGER "trgStampExamAtCommit" AFTER INSERT ON veltrane_exam_changes
    DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION veltrane_stamp_exam();

-- The marks' triggers run as the owner: a person's login may not note exams itself.
CREATE OR REPLACE FUNCTION "fnStampMarksInserted"() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN PERFORM veltrane_note_exams(ARRAY(SELECT DISTINCT "ExamID" FROM new_rows)); RETURN NULL; END $$;
CREATE OR REPLACE FUNCTION "fnStampMarksUpdated"() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN PERFORM veltrane_note_exams(ARRAY(SELECT "ExamID" FROM new_rows UNION SELECT "ExamID" FROM old_rows)); RETURN NULL; END $$;
CREATE OR REPLACE FUNCTION "fnStampMarksDeleted"() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = public, pg_temp AS $$
BEGIN PERFORM veltrane_note_exams(ARRAY(SELECT DISTINCT "ExamID" FROM old_rows)); RETURN NULL; END $$;
