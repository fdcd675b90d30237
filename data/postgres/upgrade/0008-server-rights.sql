-- SPDX-License-Identifier: GPL-3.0-or-later
-- The server holds the school's rules itself, so that no client breaks them: not the program on
-- another computer, and not psql with a password that an office computer keeps in ~/.pgpass.
--
-- * The school's rights belong to a group role, veltrane_<database>; each person who uses the
--   program has a login role of their own inside it, "<database>.<name>" (the user name with
--   A-Z in lower case), made, changed and dropped only by the functions below, which check the
--   caller's level in tblUser. A password known at one computer opens its owner's rights alone.
--   A shared office role (data/postgres/office-role.sql) may be a member too: the person is then
--   only what the program says it is (docs/server.md).
-- * The record of mark changes is written by the server's own trigger on tblExam, whoever
--   changes a mark, psql included: the person from the connection's login (or, for a shared or
--   the owner's login, the name the program passes), the computer, the source and the computer's
--   offset from UTC from settings of the transaction (set_config(..., true)). No login role may
--   add to, change or delete from tblMarkLog.
-- * No login role reads a password or its hash: the people's passwords are the server's own
--   (SCRAM), the hashes of tblUser (a shared login's users) only a shared login reads.
--
-- Making login roles needs CREATEROLE: the owner, who runs this step, must have it.

DO $$
DECLARE
    g name := 'veltrane_' || current_database();
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = current_user AND (rolcreaterole OR rolsuper)) THEN
        RAISE EXCEPTION '数据库的所有者 % 需要 CREATEROLE 权限，才能为每个人建立自己的登录。请以数据库服务器管理员的身份执行 ALTER ROLE % CREATEROLE，然后再升级。',
            current_user, current_user USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = g) THEN
        EXECUTE format('CREATE ROLE %I NOLOGIN', g);
    END IF;
    CREATE TABLE veltrane_rights ("GroupRole" name NOT NULL);
    INSERT INTO veltrane_rights ("GroupRole") VALUES (g);
END $$;

-- The login role of the program's user `user_name` in this school.
CREATE FUNCTION veltrane_login_role(user_name text) RETURNS name LANGUAGE sql STABLE AS $$
    SELECT (current_database() || '.' || translate(user_name, 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'))::name
$$;

-- Who is calling: 'person' (a person's own login; the user is that person), 'owner' (the
-- owner of the school's tables or a superuser), 'shared' (another login of the school's group:
-- the user is the one the program names in the setting veltrane.user), or 'none'.
CREATE FUNCTION veltrane_caller(OUT kind text, OUT user_key bigint, OUT user_name citext, OUT user_level bigint)
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    g name := (SELECT "GroupRole" FROM veltrane_rights);
    claimed text := nullif(current_setting('veltrane.user', true), '');
BEGIN
    IF pg_has_role(session_user, g, 'MEMBER') THEN
        SELECT u."UserKey", u."UserName", u."UserLevel" INTO user_key, user_name, user_level
        FROM "tblUser" AS u WHERE veltrane_login_role(u."UserName") = session_user;
        IF FOUND THEN
            kind := 'person';
            RETURN;
        END IF;
    END IF;
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = session_user AND rolsuper)
       OR session_user = (SELECT tableowner FROM pg_tables WHERE schemaname = 'public' AND tablename = 'tblUser') THEN
        kind := 'owner';
    ELSIF pg_has_role(session_user, g, 'MEMBER') THEN
        kind := 'shared';
    ELSE
        kind := 'none';
    END IF;
    IF claimed IS NOT NULL THEN
        SELECT u."UserKey", u."UserName", u."UserLevel" INTO user_key, user_name, user_level
        FROM "tblUser" AS u WHERE u."UserName" = claimed::citext;
    END IF;
END $$;

-- The caller may manage users: the owner, or a super administrator.
CREATE FUNCTION veltrane_require_super_administrator(caller_kind text, caller_level bigint) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF caller_kind <> 'owner' AND (caller_kind = 'none' OR caller_level IS DISTINCT FROM 1) THEN
        RAISE EXCEPTION '只有超级管理员才能管理用户。' USING ERRCODE = 'insufficient_privilege';
    END IF;
END $$;

-- The login role of a user of this school, when it has one.
CREATE FUNCTION veltrane_own_login(user_name text) RETURNS name
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    r name := veltrane_login_role(user_name);
BEGIN
    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r)
       AND pg_has_role(r, (SELECT "GroupRole" FROM veltrane_rights), 'MEMBER') THEN
        RETURN r;
    END IF;
    RETURN NULL;
END $$;

-- A new user. A person or the owner makes a login role with `verifier` (the password as
-- libpq encrypts it, SCRAM-SHA-256$...: the password itself never reaches the server); the
-- owner also keeps `program_hash` for a shared login's use, and a shared login keeps only that.
CREATE FUNCTION veltrane_user_add(new_name citext, new_level bigint, verifier text, program_hash text) RETURNS bigint
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c record;
    r name;
    made bigint;
BEGIN
    SELECT * INTO c FROM veltrane_caller();
    PERFORM veltrane_require_super_administrator(c.kind, c.user_level);
    IF new_level IS NULL OR new_level NOT IN (1, 2, 3) THEN
        RAISE EXCEPTION '用户级别只能是 1、2 或 3。' USING ERRCODE = 'check_violation';
    END IF;
    IF verifier IS NOT NULL AND c.kind IN ('person', 'owner') THEN
        IF verifier NOT LIKE 'SCRAM-SHA-256$%' THEN
            RAISE EXCEPTION '密码只能以加密的形式交给服务器。' USING ERRCODE = 'invalid_parameter_value';
        END IF;
        IF octet_length(current_database() || '.' || new_name::text) > 63 THEN
            RAISE EXCEPTION '用户名“%”太长：它在数据库服务器上的登录名（%）最多 63 个字节。',
                new_name, current_database() || '.' || new_name USING ERRCODE = 'name_too_long';
        END IF;
        r := veltrane_login_role(new_name);
        IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
            RAISE EXCEPTION '数据库服务器上已经有登录 %，不能再为用户“%”建立。', r, new_name USING ERRCODE = 'duplicate_object';
        END IF;
        EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', r, verifier, (SELECT "GroupRole" FROM veltrane_rights));
    END IF;
    INSERT INTO "tblUser" ("UserID", "UserName", "PassWord", "UserLevel")
    VALUES (new_level, new_name, CASE WHEN c.kind = 'person' THEN NULL ELSE program_hash END, new_level)
    RETURNING "UserKey" INTO made;
    RETURN made;
END $$;

-- A user's new password: a super administrator's work, or the user's own. A user with a login
-- role gets its password changed (and keeps no hash); any other the hash a shared login checks.
CREATE FUNCTION veltrane_user_password(key bigint, verifier text, program_hash text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c record;
    target citext := (SELECT "UserName" FROM "tblUser" WHERE "UserKey" = key);
    r name;
BEGIN
    SELECT * INTO c FROM veltrane_caller();
    IF c.kind = 'none' OR (c.user_key IS DISTINCT FROM key AND c.kind <> 'owner' AND c.user_level IS DISTINCT FROM 1) THEN
        RAISE EXCEPTION '只有超级管理员才能修改别人的密码。' USING ERRCODE = 'insufficient_privilege';
    END IF;
    IF target IS NULL THEN
        RETURN false;
    END IF;
    r := veltrane_own_login(target);
    IF r IS NOT NULL THEN
        IF verifier IS NULL OR verifier NOT LIKE 'SCRAM-SHA-256$%' THEN
            RAISE EXCEPTION '密码只能以加密的形式交给服务器。' USING ERRCODE = 'invalid_parameter_value';
        END IF;
        EXECUTE format('ALTER ROLE %I PASSWORD %L', r, verifier);
        UPDATE "tblUser" SET "PassWord" = NULL WHERE "UserKey" = key;
    ELSE
        IF program_hash IS NULL THEN
            RAISE EXCEPTION '这个用户没有自己的登录，需要程序的密码。' USING ERRCODE = 'invalid_parameter_value';
        END IF;
        UPDATE "tblUser" SET "PassWord" = program_hash WHERE "UserKey" = key;
    END IF;
    RETURN true;
END $$;

-- A user retired: a super administrator's work, never the last super administrator's row. The
-- user's login role goes with it.
CREATE FUNCTION veltrane_user_remove(key bigint) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c record;
    target record;
    r name;
BEGIN
    SELECT * INTO c FROM veltrane_caller();
    PERFORM veltrane_require_super_administrator(c.kind, c.user_level);
    SELECT "UserName", "UserLevel" INTO target FROM "tblUser" WHERE "UserKey" = key FOR UPDATE;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    IF target."UserLevel" = 1 AND (SELECT count(*) FROM "tblUser" WHERE "UserLevel" = 1) <= 1 THEN
        RAISE EXCEPTION '不能删除唯一一个超级管理员!' USING ERRCODE = 'insufficient_privilege';
    END IF;
    r := veltrane_own_login(target."UserName");
    DELETE FROM "tblUser" WHERE "UserKey" = key;
    IF r IS NOT NULL THEN
        EXECUTE format('DROP ROLE %I', r);
    END IF;
    RETURN true;
END $$;

-- A shared login's program hash made anew after a login (an old form replaced), only where it is
-- still the one just checked.
CREATE FUNCTION veltrane_user_rehash(key bigint, checked text, fresh text) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
BEGIN
    IF (veltrane_caller()).kind NOT IN ('shared', 'owner') THEN
        RETURN false;
    END IF;
    UPDATE "tblUser" SET "PassWord" = fresh WHERE "UserKey" = key AND "PassWord" = checked;
    RETURN FOUND;
END $$;

-- The record of mark changes, written for every statement that adds, changes or deletes marks.
CREATE FUNCTION veltrane_record_marks() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    c record;
    who text;
    computer text := coalesce(nullif(current_setting('veltrane.computer', true), ''), host(inet_client_addr()), 'local');
    source text := coalesce(nullif(current_setting('veltrane.source', true), ''),
                            nullif(current_setting('application_name', true), ''), session_user::text);
    offset_seconds integer := nullif(current_setting('veltrane.utc_offset', true), '')::integer;
    at text;
BEGIN
    SELECT * INTO c FROM veltrane_caller();
    -- A whole school copied in by its owner brings its own record.
    IF c.kind = 'owner' AND current_setting('veltrane.copy', true) = 'on' THEN
        RETURN NULL;
    END IF;
    who := CASE WHEN c.kind = 'person' THEN c.user_name::text
                ELSE coalesce(nullif(current_setting('veltrane.user', true), ''), session_user::text) END;
    -- Local time with its offset, to the second, as the computer that made the change keeps it.
    IF offset_seconds IS NULL THEN
        at := to_char(now(), 'YYYY-MM-DD"T"HH24:MI:SSTZH:TZM');
    ELSE
        at := to_char(now() AT TIME ZONE 'UTC' + make_interval(secs => offset_seconds), 'YYYY-MM-DD"T"HH24:MI:SS')
            || CASE WHEN offset_seconds < 0 THEN '-' ELSE '+' END
            || to_char(make_interval(secs => abs(offset_seconds)), 'HH24:MI');
    END IF;
    IF TG_OP = 'INSERT' THEN
        INSERT INTO "tblMarkLog" ("时间", "用户", "计算机", "StudentID", "学号", "ExamID", "考试名称", "SubjectID", "科目",
                                  "原成绩", "新成绩", "来源")
        SELECT at, who, computer, n."StudentID", s."学号", n."ExamID", i."考试名称", n."SubjectID", j."科目", NULL,
               n."Mark"::double precision, source
        FROM new_rows AS n
        LEFT JOIN "tblStudent" AS s ON s."ID" = n."StudentID"
        LEFT JOIN "tblExamInfo" AS i ON i."ID" = n."ExamID"
        LEFT JOIN "tblSubject" AS j ON j."ID" = n."SubjectID"
        ORDER BY n."ID";
    ELSIF TG_OP = 'DELETE' THEN
        INSERT INTO "tblMarkLog" ("时间", "用户", "计算机", "StudentID", "学号", "ExamID", "考试名称", "SubjectID", "科目",
                                  "原成绩", "新成绩", "来源")
        SELECT at, who, computer, o."StudentID", s."学号", o."ExamID", i."考试名称", o."SubjectID", j."科目",
               o."Mark"::double precision, NULL, source
        FROM old_rows AS o
        LEFT JOIN "tblStudent" AS s ON s."ID" = o."StudentID"
        LEFT JOIN "tblExamInfo" AS i ON i."ID" = o."ExamID"
        LEFT JOIN "tblSubject" AS j ON j."ID" = o."SubjectID"
        ORDER BY o."ID";
    ELSE
        -- A mark changed in its place is one row; a mark moved to another place is its old place
        -- deleted and its new one added.
        INSERT INTO "tblMarkLog" ("时间", "用户", "计算机", "StudentID", "学号", "ExamID", "考试名称", "SubjectID", "科目",
                                  "原成绩", "新成绩", "来源")
        SELECT at, who, computer, ch.student, s."学号", ch.exam, i."考试名称", ch.subject, j."科目", ch.before, ch.after,
               source
        FROM (
            SELECT n."ID" AS id, 1 AS part, n."StudentID" AS student, n."ExamID" AS exam, n."SubjectID" AS subject,
                   o."Mark"::double precision AS before, n."Mark"::double precision AS after
            FROM old_rows AS o JOIN new_rows AS n ON n."ID" = o."ID"
            WHERE (n."StudentID", n."ExamID", n."SubjectID") IS NOT DISTINCT FROM (o."StudentID", o."ExamID", o."SubjectID")
              AND n."Mark" IS DISTINCT FROM o."Mark"
            UNION ALL
            SELECT o."ID", 0, o."StudentID", o."ExamID", o."SubjectID", o."Mark"::double precision, NULL
            FROM old_rows AS o JOIN new_rows AS n ON n."ID" = o."ID"
            WHERE (n."StudentID", n."ExamID", n."SubjectID") IS DISTINCT FROM (o."StudentID", o."ExamID", o."SubjectID")
            UNION ALL
            SELECT n."ID", 1, n."StudentID", n."ExamID", n."SubjectID", NULL, n."Mark"::double precision
            FROM old_rows AS o JOIN new_rows AS n ON n."ID" = o."ID"
            WHERE (n."StudentID", n."ExamID", n."SubjectID") IS DISTINCT FROM (o."StudentID", o."ExamID", o."SubjectID")
        ) AS ch
        LEFT JOIN "tblStudent" AS s ON s."ID" = ch.student
        LEFT JOIN "tblExamInfo" AS i ON i."ID" = ch.exam
        LEFT JOIN "tblSubject" AS j ON j."ID" = ch.subject
        ORDER BY ch.id, ch.part;
    END IF;
    RETURN NULL;
END $$;
CREATE TRIGGER "trgMarkLogInsert" AFTER INSERT ON "tblExam"
    REFERENCING NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION veltrane_record_marks();
CREATE TRIGGER "trgMarkLogUpdate" AFTER UPDATE ON "tblExam"
    REFERENCING OLD TABLE AS old_rows NEW TABLE AS new_rows FOR EACH STATEMENT EXECUTE FUNCTION veltrane_record_marks();
CREATE TRIGGER "trgMarkLogDelete" AFTER DELETE ON "tblExam"
    REFERENCING OLD TABLE AS old_rows FOR EACH STATEMENT EXECUTE FUNCTION veltrane_record_marks();

-- The rights. Nobody but the owner does anything that is not granted here.
DO $$
DECLARE
    g name := (SELECT "GroupRole" FROM veltrane_rights);
    t record;
    f record;
BEGIN
    -- What earlier rights gave a login directly (the office role of office-role.sql) on the
    -- record, the users, the schema's version and the record of programs is taken back from every role but the owner.
    FOR t IN SELECT DISTINCT a.grantee::regrole::text AS grantee
             FROM pg_class AS c, aclexplode(c.relacl) AS a
             WHERE c.relnamespace = 'public'::regnamespace
               AND c.relname IN ('tblMarkLog', 'tblUser', 'tblProgramVersion', 'veltrane_schema', 'veltrane_rights')
               AND a.grantee <> 0 AND a.grantee <> c.relowner LOOP
        EXECUTE format('REVOKE ALL ON "tblMarkLog", "tblUser", "tblProgramVersion", veltrane_schema, veltrane_rights FROM %s', t.grantee);
    END LOOP;
    EXECUTE format('GRANT USAGE ON SCHEMA public TO %I', g);
    FOR t IN SELECT c.relname, c.relkind FROM pg_class AS c
             WHERE c.relnamespace = 'public'::regnamespace AND c.relkind IN ('r', 'v')
               AND c.relname NOT IN ('tblMarkLog', 'tblUser', 'tblProgramVersion', 'veltrane_schema', 'veltrane_rights')
               AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = c.oid AND d.deptype = 'e') LOOP
        IF t.relkind = 'v' THEN
            EXECUTE format('GRANT SELECT ON %I TO %I', t.relname, g);
        ELSE
            EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I TO %I', t.relname, g);
        END IF;
    END LOOP;
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA public TO %I', g);
    EXECUTE format('GRANT SELECT ON "tblMarkLog", "tblProgramVersion", veltrane_schema, veltrane_rights TO %I', g);
    EXECUTE format('GRANT SELECT ("UserID", "UserName", "UserLevel", "UserKey") ON "tblUser" TO %I', g);
    -- Tables and counters of later steps get the same.
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO %I', g);
    EXECUTE format('ALTER DEFAULT PRIVILEGES IN SCHEMA public GRANT USAGE, SELECT ON SEQUENCES TO %I', g);
    -- The program's functions run only where they are meant to: the users' own for the group.
    FOR f IN SELECT p.oid::regprocedure AS sig FROM pg_proc AS p
             WHERE p.pronamespace = 'public'::regnamespace AND p.proname LIKE 'veltrane\_%'
               AND NOT EXISTS (SELECT 1 FROM pg_depend AS d WHERE d.objid = p.oid AND d.deptype = 'e') LOOP
        EXECUTE format('REVOKE ALL ON FUNCTION %s FROM PUBLIC', f.sig);
    END LOOP;
    EXECUTE format('GRANT EXECUTE ON FUNCTION veltrane_caller(), veltrane_user_add(citext, bigint, text, text), '
                   'veltrane_user_password(bigint, text, text), veltrane_user_remove(bigint), '
                   'veltrane_user_rehash(bigint, text, text) TO %I', g);
END $$;
