// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/BuiltSchemaDigest.h"
#include "core/data/Database.h"
#include "core/data/EngineFactory.h"
#include "core/data/NewDatabase.h"
#include "core/data/SchemaCheck.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestEngines.h"

#include <QFile>
#include <QTest>

#include <memory>

// Checks the schema of a database against what the program expects, and how that schema behaves:
// matching without regard to letter case, unique keys, the order of ranked views, and rows that
// drop out of joins. The tests work on the small school database that init builds and cleanup
// destroys, mostly through the shared CurrentDb(). Where a test alters the schema itself, a
// separate engine opened on the same location reads the result. The exact counts and names rest on
// the rows of smallSchoolSql.
class TestSchema : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Reads 名字 by row index, in row order, so comparing the result checks the order of the rows as
    // well as who is among them. An empty record set gives an empty list.
    static QStringList names(const RecordSetPtr& rs)
    {
        QStringList out;
        for (int i = 0; i < rs->RecordCount(); ++i)
            out << rs->valueAt(i, rs->FieldIndex(QStringLiteral("名字"))).toString();
        return out;
    }

private slots:
    // Qt Test calls this before each test function, and again for each data row, so a test may
    // drop or alter schema objects without touching the next one.
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void everyObjectOfTheSchemaIsThere()
    {
        QStringList objects;
        for (const auto& o : Schema::expectedObjects())
            objects << o.name;
        // These names are written out by hand and do not come from Schema, so an object lost from
        // expectedObjects() fails here even while the list and the database still agree. They hold
        // Chinese characters as UTF-8, hence fromUtf8.
        for (const char* name :
             { "tblUser", "tblYear", "tblClass", "tblSubject", "tblExamInfo", "tblStudent", "tblExam", "tblStudentHz",
               "tblBjHz", "tblBjZCJ", "qryStudent", "qryExam", "qry学生参加过的考试", "qryStudent汇总",
               "qr班级参加过的考试", "qryBjHz", "qryBj总成绩" })
            QVERIFY2(objects.contains(QString::fromUtf8(name)), name);
        QCOMPARE(Schema::problems(CurrentDb().engine()), QStringList());
    }

    void problemsNameWhatIsMissing()
    {
        m_db->exec(QStringLiteral("DROP VIEW qryBjHz; ALTER TABLE tblBjHz DROP COLUMN 平均分"));
        auto engine = openEngine(m_db->location());
        const QStringList problems = Schema::problems(*engine);
        // Only the names are pinned, not the wording: a lost object goes by its own name, a lost
        // column as table.column.
        QVERIFY(problems.join(QLatin1Char('\n')).contains(QLatin1String("qryBjHz")));
        QVERIFY(problems.join(QLatin1Char('\n')).contains(QStringLiteral("tblBjHz.平均分")));
    }

    void studentColumnsStandInTheirPositions()
    {
        auto st = CurrentDb().openRecordSet(QStringLiteral("tblStudent"));
        QCOMPARE(st->FieldName(0), QStringLiteral("ID"));
        QCOMPARE(st->FieldName(1), QStringLiteral("学号"));
        QCOMPARE(st->FieldName(2), QStringLiteral("名字"));
        // The view puts two name columns first, so ID moves from position 0 in the table to
        // position 2 here.
        auto q = CurrentDb().openRecordSet(QStringLiteral("qryStudent"));
        const QStringList expected { "年级名称", "班级名称", "ID", "学号", "名字" };
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(q->FieldName(i), expected[i]);
    }

    void namesAndTextsIgnoreLetterCase()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('Class A')"));
        QCOMPARE(CurrentDb()
                     .openRecordSet(QStringLiteral("SELECT id FROM TBLCLASS WHERE 班级名称 = ?"), { "class a" })
                     ->RecordCount(),
                 1);
        // 11 is what qryExam yields for the untouched sample data; the test that deletes a class
        // starts from the same number.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("qryexam"))->RecordCount(), 11);
        // Through a view too.
        QCOMPARE(CurrentDb()
                     .openRecordSet(QStringLiteral("SELECT * FROM qryExam WHERE 科目 = ? AND 考试名称 = ?"),
                                    { "语文", "期中" })
                     ->RecordCount(),
                 5);
    }

    void oneMarkPerStudentSubjectAndExam()
    {
        try {
            CurrentDb().execute(
                QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (1, 1, 1, 50)"));
            QFAIL("a second mark was stored");
        } catch (const DbError& e) {
            // A broken statement would throw DbError as well, so the kind is what tells a refused
            // duplicate from a mistake in the SQL.
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
    }

    void userNamesAreUniqueWithoutRegardToCase()
    {
        // This insert stands outside the check for an exception because it has to succeed: the
        // second one can only collide with a name that is already stored.
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblUser (UserName, PassWord, UserLevel) VALUES ('admin', 'a', 1)"));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 CurrentDb().execute(QStringLiteral(
                                     "INSERT INTO tblUser (UserName, PassWord, UserLevel) VALUES ('ADMIN', 'b', 1)")));
    }

    void rankedViewsKeepTheirOrderUnderConditions()
    {
        // Ties (85 and 85.5 are not ties; add a real one) come in key order every time.
        m_db->exec(QStringLiteral("UPDATE tblExam SET Mark = 85 WHERE StudentID = 4 AND SubjectID = 1 AND ExamID = 1"));
        auto rs = CurrentDb().openRecordSet(
            QStringLiteral("SELECT * FROM qryExam WHERE 年级名称 = ? AND 科目 = ? AND 考试名称 = ?"),
            { "初一", "语文", "期中" });
        // The exact list settles who comes first among equal marks, which a check for falling
        // marks alone would let pass. The conditions are put on the view from outside, and its
        // order has to survive them.
        QCOMPARE(names(rs), (QStringList { "张三", "李四", "赵六", "王五" }));
        auto whole = CurrentDb().openRecordSet(QStringLiteral("qryExam"));
        // The start value lies above every mark, so the first row passes. The comparison below
        // allows equality because of the tie made above.
        double last = 1e9;
        for (int i = 0; i < whole->RecordCount(); ++i) {
            const double m = whole->valueAt(i, whole->FieldIndex(QStringLiteral("Mark"))).toDouble();
            QVERIFY(m <= last);
            last = m;
        }
    }

    void marksOfDeletedNamesDropOutOfTheMarkQueries()
    {
        // Only the class row goes, and its student is left without a class to match. One mark
        // disappears from the query with it: 11 - 1 = 10.
        m_db->exec(QStringLiteral("DELETE FROM tblClass WHERE ID = 2"));
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("qryExam"))->RecordCount(), 10);
        // ... but the student list still shows the student, with no class name.
        auto students = CurrentDb().openRecordSet(QStringLiteral("qryStudent"));
        QCOMPARE(students->RecordCount(), 5);
        students->setFilter({ { QStringLiteral("名字"), QStringLiteral("赵六") } });
        QVERIFY(students->Fields(QStringLiteral("班级名称")).isNull());
    }

    void classTotalsComeOncePerClassAndExam()
    {
        // Class 1 is stored twice with the same total on purpose: three rows go in and two have to
        // come out.
        m_db->exec(QStringLiteral("INSERT INTO tblBjZCJ (考试名称, Mark, ClassID, YearID) VALUES "
                                  "('期中', 240, 1, 1), ('期中', 240, 1, 1), ('期中', 250, 2, 1)"));
        auto rs = CurrentDb().openRecordSet(
            QStringLiteral("SELECT * FROM qryBj总成绩 WHERE 年级名称 = ? AND 考试名称 = ?"), { "初一", "期中" });
        QCOMPARE(rs->RecordCount(), 2);
        // The record set stands on its first row after opening, so this also checks the ranking:
        // 250 comes before 240.
        QCOMPARE(rs->Fields(QStringLiteral("班级名称")).toString(), QStringLiteral("二班"));
        QCOMPARE(rs->Fields(QStringLiteral("mark")).toDouble(), 250.0);
    }

    void aFileWithAnythingMoreLessOrOtherIsRefused_data()
    {
        // Each row pairs a script that alters the file with a piece of the message it must cause:
        // 多出 for something extra, 缺少 for something lost, 与本程序版本 for something that differs.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("named");
        QTest::newRow("a trigger more") << "CREATE TRIGGER trgEvil AFTER INSERT ON tblExam BEGIN DELETE FROM "
                                           "tblStudent WHERE ID<>NEW.StudentID; END;"
                                        << "多出触发器 trgEvil（表 tblExam）";
        QTest::newRow("a table more") << "CREATE TABLE tblNotes (x TEXT)"
                                      << "多出表 tblNotes";
        QTest::newRow("an index less") << "DROP INDEX uqExamMark"
                                       << "缺少索引 uqExamMark（表 tblExam）";
        // The view keeps its name and loses its definition, so a comparison of names alone would
        // not notice.
        QTest::newRow("a view of other rows")
            << "DROP VIEW qryStudent; CREATE VIEW qryStudent AS SELECT * FROM tblStudent WHERE ID > 1"
            << "查询 qryStudent 与本程序版本";
        QTest::newRow("a column more") << "ALTER TABLE tblUser ADD COLUMN Note TEXT"
                                       << "表 tblUser 与本程序版本";
        QTest::newRow("a trigger of the schema changed")
            << "DROP TRIGGER trgMarkLogNoUpdate; CREATE TRIGGER trgMarkLogNoUpdate BEFORE UPDATE ON tblMarkLog "
               "BEGIN SELECT 1; END;"
            << "触发器 trgMarkLogNoUpdate（表 tblMarkLog） 与本程序版本";
    }

    // Opening, the check and a restore compare every object with the schema of the file's version;
    // one that is more, less or other could run someone else's statements with every write.
    void aFileWithAnythingMoreLessOrOtherIsRefused()
    {
        VELTRANE_FILE_ENGINE_ONLY("the server's schema can be changed by its owner alone");
        QFETCH(QString, change);
        QFETCH(QString, named);
        const QString file = m_db->location().text();
        // The program's connection is closed first, so that Connect below is a real opening of the
        // altered file.
        CurrentDb().Disconnect();
        // The engine is a temporary that is gone at the end of the statement, so the change is
        // complete and the file released before the next engine reads it.
        openEngine(m_db->location())->executeScript(change);

        const QStringList found = Schema::differences(*openEngine(m_db->location()), Schema::CurrentVersion());
        QVERIFY2(found.join(u'\n').contains(named), qPrintable(found.join(u'\n')));
        // Finding the difference is not enough: opening has to refuse the file and pass the same
        // finding on in its message.
        try {
            CurrentDb().Connect();
            QFAIL("the changed file was opened");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::NotOurSchema);
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
        }
    }

    void aFileAsTheProgramMadeItHasNoDifferences()
    {
        VELTRANE_FILE_ENGINE_ONLY("the server's schema can be changed by its owner alone");
        QCOMPARE(Schema::differences(CurrentDb().engine(), Schema::CurrentVersion()), QStringList());
        // and the digest that the build made of the schema, with which the usual open compares it.
        QCOMPARE(kBuiltSchemaVersion, Schema::CurrentVersion());
        // The digest is taken from the entries of a live database, not from the schema text. The
        // versions are compared first, since digests of two different versions would differ
        // anyway.
        QCOMPARE(Schema::EntriesDigest(CurrentDb().engine().schemaEntries()), QByteArray(kBuiltSchemaDigest));
        // Every older version, as its steps made it.
        for (int version = 1; version < Schema::CurrentVersion(); ++version) {
            ScratchDatabase older;
            Schema::createDatabaseAt(older.location(), version);
            // Compared with its own version: against the current one, whatever later steps add
            // would count as missing.
            QCOMPARE(Schema::differences(*older.open(), version), QStringList());
        }
    }

    void createRefusesAnExistingFile()
    {
        // The count that follows shows that the refusal came before anything was overwritten: the
        // five students are still there.
        QVERIFY_THROWS_EXCEPTION(DbError, Schema::createDatabase(m_db->location().text()));
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblStudent"))->RecordCount(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
