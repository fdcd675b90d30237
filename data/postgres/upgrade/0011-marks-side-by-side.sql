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

-- The rights are part of the schema. veltrane_intended_rights() says, one row per grant, what
-- every role but the owner is meant to have on the school's database and the program's tables,
-- views, counters and functions: the school's group role what 0008-server-rights gave it (and, as
-- for every table a later step made, all four on the program's own tables), nobody else anything.
-- The database opens to the group role alone (a server's databases open to everyone by default):
-- a person of one school cannot connect to another school's database of the same server. The
-- owner of the program's tables connects too where it does not own the database itself.
-- veltrane_actual_rights() says what they have; `veltrane-admin check` names the difference, and
-- veltrane_give_rights(), which init, copy, upgrade and restore run as the owner, makes the actual
-- rights the intended ones. (A restore with pg_restore --clean makes the tables again under the
-- default privileges of the database, which give the group role all four on every table, the
-- record included, before the backup's own grants are added.)
CREATE FUNCTION veltrane_intended_rights() RETURNS TABLE (kind text, object text, part text, grantee text, privilege text)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    WITH g AS (SELECT "GroupRole"::text AS r FROM veltrane_rights),
    own AS (
        SELECT c.relname::text AS name, c.relkind FROM pg_class AS c
        WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'S')
          AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = c.oid AND d.deptype = 'e')
    )
    SELECT 'table', own.name, '', g.r, p FROM own, g, unnest(ARRAY['SELECT', 'INSERT', 'UPDATE', 'DELETE']) AS p
    WHERE own.relkind IN ('r', 'p') AND own.name NOT IN ('tblMarkLog', 'tblUser', 'tblProgramVersion', 'veltrane_schema',
                                                        'veltrane_rights', 'veltrane_exam_changes')
    UNION ALL
    SELECT 'table', own.name, '', g.r, 'SELECT' FROM own, g
    WHERE own.relkind = 'v' OR own.name IN ('tblMarkLog', 'tblProgramVersion', 'veltrane_schema', 'veltrane_rights')
    UNION ALL
    SELECT 'sequence', own.name, '', g.r, p FROM own, g, unnest(ARRAY['USAGE', 'SELECT']) AS p WHERE own.relkind = 'S'
    UNION ALL
    SELECT 'column', 'tblUser', c, g.r, 'SELECT' FROM g, unnest(ARRAY['UserID', 'UserName', 'UserLevel', 'UserKey']) AS c
    UNION ALL
    -- A shared login (a member of the group that is nobody's own login, data/postgres/office-role.sql)
    -- checks the program's passwords itself.
    SELECT 'column', 'tblUser', 'PassWord', m.rolname::text, 'SELECT'
    FROM g JOIN pg_roles AS gr ON gr.rolname = g.r JOIN pg_auth_members AS am ON am.roleid = gr.oid
    JOIN pg_roles AS m ON m.oid = am.member
    WHERE NOT EXISTS (SELECT 1 FROM "tblUser" AS u WHERE veltrane_login_role(u."UserName") = m.rolname)
    UNION ALL
    SELECT 'database', d.datname::text, '', g.r, 'CONNECT' FROM g, pg_database AS d WHERE d.datname = current_database()
    UNION ALL
    SELECT 'database', d.datname::text, '', t.tableowner::text, 'CONNECT'
    FROM pg_database AS d, pg_tables AS t
    WHERE d.datname = current_database() AND t.schemaname = 'public' AND t.tablename = 'tblUser'
      AND t.tableowner <> pg_get_userbyid(d.datdba)
    UNION ALL
    SELECT 'function', f::regprocedure::text, '', g.r, 'EXECUTE'
    FROM g, unnest(ARRAY['veltrane_caller()', 'veltrane_user_add(citext, bigint, text, text)',
                         'veltrane_user_password(bigint, text, text)', 'veltrane_user_remove(bigint)',
                         'veltrane_user_rehash(bigint, text, text)', 'veltrane_intended_rights()',
                         'veltrane_actual_rights()']) AS f
$$;

CREATE FUNCTION veltrane_actual_rights() RETURNS TABLE (kind text, object text, part text, grantee text, privilege text)
LANGUAGE sql STABLE SET search_path = public, pg_temp AS $$
    WITH own AS (
        SELECT c.oid, c.relname::text AS name, c.relkind, c.relowner, c.relacl FROM pg_class AS c
        WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'p', 'v', 'S')
          AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = c.oid AND d.deptype = 'e')
    )
    SELECT CASE WHEN own.relkind = 'S' THEN 'sequence' ELSE 'table' END, own.name, '',
           CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee)::text END, a.privilege_type
    FROM own, aclexplode(own.relacl) AS a WHERE a.grantee <> own.relowner
    UNION ALL
    SELECT 'column', own.name, t.attname::text,
           CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee)::text END, a.privilege_type
    FROM own JOIN pg_attribute AS t ON t.attrelid = own.oid, aclexplode(t.attacl) AS a
    WHERE t.attnum > 0 AND NOT t.attisdropped AND a.grantee <> own.relowner
    UNION ALL
    SELECT 'database', d.datname::text, '',
           CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee)::text END, a.privilege_type
    FROM pg_database AS d, aclexplode(coalesce(d.datacl, acldefault('d', d.datdba))) AS a
    WHERE d.datname = current_database() AND a.grantee <> d.datdba
    UNION ALL
    SELECT 'function', p.oid::regprocedure::text, '',
           CASE WHEN a.grantee = 0 THEN 'PUBLIC' ELSE pg_get_userbyid(a.grantee)::text END, a.privilege_type
    FROM pg_proc AS p, aclexplode(coalesce(p.proacl, acldefault('f', p.proowner))) AS a
    WHERE p.pronamespace = 'public'::regnamespace AND p.proname LIKE 'veltrane\_%' AND a.grantee <> p.proowner
      AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = p.oid AND d.deptype = 'e')
$$;

CREATE FUNCTION veltrane_give_rights() RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    r record;
    target text;
    who text;
BEGIN
    FOR r IN SELECT DISTINCT a.kind, a.object, a.part, a.grantee FROM veltrane_actual_rights() AS a LOOP
        target := CASE r.kind WHEN 'function' THEN 'FUNCTION ' || r.object
                              WHEN 'sequence' THEN 'SEQUENCE ' || quote_ident(r.object)
                              WHEN 'database' THEN 'DATABASE ' || quote_ident(r.object)
                              ELSE 'TABLE ' || quote_ident(r.object) END;
        who := CASE WHEN r.grantee = 'PUBLIC' THEN 'PUBLIC' ELSE quote_ident(r.grantee) END;
        IF r.kind = 'column' THEN
            EXECUTE format('REVOKE ALL (%I) ON %s FROM %s', r.part, target, who);
        ELSE
            EXECUTE format('REVOKE ALL ON %s FROM %s', target, who);
        END IF;
    END LOOP;
    EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', (SELECT "GroupRole" FROM veltrane_rights));
    FOR r IN SELECT * FROM veltrane_intended_rights() LOOP
        target := CASE r.kind WHEN 'function' THEN 'FUNCTION ' || r.object
                              WHEN 'sequence' THEN 'SEQUENCE ' || quote_ident(r.object)
                              WHEN 'database' THEN 'DATABASE ' || quote_ident(r.object)
                              ELSE 'TABLE ' || quote_ident(r.object) END;
        IF r.kind = 'column' THEN
            EXECUTE format('GRANT %s (%I) ON %s TO %I', r.privilege, r.part, target, r.grantee);
        ELSE
            EXECUTE format('GRANT %s ON %s TO %I', r.privilege, target, r.grantee);
        END IF;
    END LOOP;
END $$;
SELECT veltrane_give_rights();
