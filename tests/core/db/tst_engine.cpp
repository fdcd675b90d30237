// SPDX-License-Identifier: GPL-3.0-or-later
// The engine seam, on the engine of the run (a file, or the throwaway server): what the program
// relies on from either engine, with the same cases and the same expected results.

#include "core/data/SchemaCheck.h"
#include "core/db/BatchInsert.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "tests/support/TestEngines.h"

#include <QTest>

#include <thread>

namespace {

// Each table and view with its columns in order, the objects by name: an engine that replaces a
// view in place and one that makes it anew list the same objects in different orders.
QStringList describe(const QList<Engine::ObjectInfo>& objects)
{
    // An entry reads like "t(a,b)" for a table and "view t(a,b)" for a view, so a table that
    // turned into a view compares as different even if its columns are the same.
    QStringList out;
    for (const auto& o : objects)
        out << QStringLiteral("%1%2(%3)")
                   .arg(o.isView ? QStringLiteral("view ") : QString(), o.name, o.columns.join(QLatin1Char(',')));
    // Only the objects are sorted. The columns keep their order within an entry, so a column that
    // moved still shows as a difference.
    out.sort();
    return out;
}

// Reads the first cell of the first row as an integer, so it serves SUM and MAX as well as COUNT.
// The statement has to return a row, which an aggregate without GROUP BY does even on an empty
// table.
qint64 count(Engine& e, const QString& sql, const QVariantList& params = {})
{
    return e.query(sql, params)->intAt(0, 0);
}

} // namespace

// Runs its cases against one open engine on a scratch database. QTest calls init() and cleanup()
// around every test function, and again for each row of a data-driven one, so no case sees what
// another wrote and keys can be expected to start at 1.
class TestEngine : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // Declared after m_db, so that it is also destroyed before it if cleanup() was not reached:
    // members go in reverse order of declaration.
    std::unique_ptr<Engine> m_e;

private slots:
    // The expected results are the same for either engine, so the log has to say which one a
    // failure belongs to.
    void initTestCase() { qInfo("engine: %s", qPrintable(TestEngines::currentName())); }
    void init()
    {
        m_db = std::make_unique<ScratchDatabase>();
        m_e = m_db->createWithSchema();
    }
    void cleanup()
    {
        // The connection is closed first, while the database it is open on still exists.
        m_e.reset();
        m_db.reset();
    }

    // Compares the database just created with the program's own description of it, then asks the
    // engine's own checks. An empty list or an empty text means that nothing was found.
    void schemaIsTheFilesTableForTable()
    {
        QCOMPARE(describe(m_e->schemaObjects()), describe(Schema::expectedObjects()));
        QCOMPARE(Schema::problems(*m_e), QStringList());
        QCOMPARE(m_e->integrityCheck(), QString());
        // The table is asked for as "tblstudent" although the program spells it "tblStudent": the
        // lookup must not depend on case.
        QCOMPARE(m_e->primaryKeyOf(QStringLiteral("tblstudent")), QStringLiteral("ID"));
        QCOMPARE(m_e->primaryKeyOf(QStringLiteral("tblUser")), QStringLiteral("UserKey"));
        // A table without a key and, below, a view both answer with an empty name rather than a
        // failure.
        QCOMPARE(m_e->primaryKeyOf(QStringLiteral("tblStudentHz")), QString());
        QCOMPARE(m_e->primaryKeyOf(QStringLiteral("qryExam")), QString());
    }

    // Every name the program looks up or keeps unique compares as the file's NOCASE does:
    // A-Z fold, nothing else does.
    void namesFoldTheLettersAToZOnly_data()
    {
        // The order of these columns is the order in which the values are streamed into each row
        // further down; the names are what QFETCH looks up.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<bool>("same");
        struct Name
        {
            const char* table;
            const char* column;
            bool unique;
        };
        // The flag says whether the column refuses a second equal value. Where it is false the
        // test stops after the two comparisons.
        const Name names[] = { { "tblUser", "UserName", true },  { "tblStudent", "学号", true },
                               { "tblYear", "年级名称", false }, { "tblClass", "班级名称", false },
                               { "tblSubject", "科目", false },  { "tblExamInfo", "考试名称", false } };
        struct Pair
        {
            const char* label;
            const char* stored;
            const char* asked;
            bool same;
        };
        // The last three pairs are equal under wider Unicode case rules, which is why they are
        // here: an engine that folds by such rules would find a match where none is expected.
        const Pair pairs[] = { { "ASCII letters", "ABC", "abc", true },
                               { "mixed with digits", "初一3Ban", "初一3bAN", true },
                               { "full-width letters", "ＡＢＣ", "ａｂｃ", false },
                               { "accented letters", "É", "é", false },
                               { "sharp s", "Straße", "STRASSE", false } };
        // Every column meets every pair: 6 columns by 5 pairs make 30 rows, each run on a database
        // of its own.
        for (const Name& n : names) {
            for (const Pair& p : pairs) {
                // The label is built printf-style, for example "tblUser.UserName, ASCII letters",
                // so a failure names both the column and the pair.
                QTest::addRow("%s.%s, %s", n.table, n.column, p.label)
                    << QString::fromUtf8(n.table) << QString::fromUtf8(n.column) << n.unique
                    << QString::fromUtf8(p.stored) << QString::fromUtf8(p.asked) << p.same;
            }
        }
    }
    void namesFoldTheLettersAToZOnly()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(bool, unique);
        QFETCH(QString, stored);
        QFETCH(QString, asked);
        QFETCH(bool, same);
        // Table and column are put into the text because a placeholder can stand for a value only;
        // the value itself is bound.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column);
        m_e->execute(insert, { stored });
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), { asked }),
                 same ? 1 : 0);
        // None of the texts holds % or _, so LIKE has no wildcard to work with and must agree with
        // the comparison by = above.
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 LIKE ?").arg(table, column), { asked }),
                 same ? 1 : 0);
        if (!unique)
            return;
        // Both outcomes count. After "ABC" the insert of "abc" must be refused, while after "É"
        // the insert of "é" must go through, so the flag is compared with the expectation instead
        // of simply requiring a failure.
        bool refused = false;
        try {
            m_e->execute(insert, { asked });
        } catch (const DbError& e) {
            // The refusal has to arrive as a constraint failure with a message, not as some
            // general error.
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
            QVERIFY(!e.message().isEmpty());
            refused = true;
        }
        QCOMPARE(refused, same);
    }

    void textsSortAndGroupAsTheFileDoes()
    {
        // The order of insertion is unlike the sorted one, so rows handed back as stored would
        // fail. "_" lies between "Z" and "a" in ASCII: "_x" comes before "a" only if letters are
        // folded to lower case, as folding to upper case would put it after.
        const QStringList names = { QStringLiteral("b"),  QStringLiteral("É"),  QStringLiteral("B"),
                                    QStringLiteral("ａ"), QStringLiteral("a"),  QStringLiteral("é"),
                                    QStringLiteral("_x"), QStringLiteral("Ａ"), QStringLiteral("1") };
        for (const QString& n : names)
            m_e->execute(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES (?)"), { n });
        // ID settles the order of names that compare as equal. "b" was added before "B" and
        // therefore comes first.
        const auto rows = m_e->query(QStringLiteral("SELECT 考试名称 FROM tblExamInfo ORDER BY 考试名称, ID"), {});
        QStringList order;
        for (int r = 0; r < rows->rowCount(); ++r)
            order << rows->textAt(r, 0);
        // Folded to lower case and compared byte by byte; "b" and "B" are one name, in key order.
        QCOMPARE(order, QStringList({ "1", "_x", "a", "b", "B", "É", "é", "Ａ", "ａ" }));
        // Nine names give eight values, as only "b" and "B" fall together; the accented and the
        // full-width pairs stay apart. GROUP BY below must reach the same number as DISTINCT.
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(DISTINCT 考试名称) FROM tblExamInfo")), 8);
        QCOMPARE(count(*m_e,
                       QStringLiteral("SELECT COUNT(*) FROM (SELECT 考试名称 FROM tblExamInfo "
                                      "GROUP BY 考试名称) AS g")),
                 8);
    }

    // An empty value sorts below every other on both engines, so ranks over values with gaps are
    // the same.
    void emptyValuesSortBelowAllOthers()
    {
        // Students 2 and 4 have no mark, so the cases below also show how two empty values stand
        // to each other.
        m_e->executeScript(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES "
                                          "(1, 1, 1, 70), (2, 1, 1, NULL), (3, 1, 1, 90), (4, 1, 1, NULL);"));
        // Collects the first column of a result in row order, whatever that column holds: student
        // numbers in the first two cases, ranks in the third.
        const auto ids = [&](const QString& sql) {
            QList<qint64> out;
            const auto r = m_e->query(sql, {});
            for (int i = 0; i < r->rowCount(); ++i)
                out << r->intAt(i, 0);
            return out;
        };
        // Marks 90 and 70 come first, then the two empty ones in order of student: 3, 1, 2, 4.
        QCOMPARE(ids(QStringLiteral("SELECT StudentID FROM tblExam ORDER BY Mark DESC, StudentID")),
                 QList<qint64>({ 3, 1, 2, 4 }));
        // Ascending, the empty marks lead. They tie, so StudentID DESC puts 4 before 2, and then
        // come 70 and 90.
        QCOMPARE(ids(QStringLiteral("SELECT StudentID FROM tblExam ORDER BY Mark, StudentID DESC")),
                 QList<qint64>({ 4, 2, 1, 3 }));
        // Student 3 has rank 1 and student 1 rank 2. The two empty marks are equal to each other
        // and share rank 3.
        QCOMPARE(ids(QStringLiteral("SELECT RANK() OVER (ORDER BY Mark DESC) FROM tblExam ORDER BY StudentID")),
                 QList<qint64>({ 2, 3, 1, 3 }));
    }

    // Stores values bound as several kinds and checks both the kind and the value that come back,
    // then does the same for computed columns and for comparisons.
    void valuesComeBackAsTheyWereStored()
    {
        // The empty QVariant stands for NULL and is looked for in ClassID of the first row below.
        m_e->execute(
            QStringLiteral("INSERT INTO tblStudent (学号, 名字, 年龄, 出生年月日, ClassID) VALUES (?, ?, ?, ?, ?)"),
            { QStringLiteral("1001"), QStringLiteral("张三"), 13, QDate(2011, 3, 4), QVariant() });
        // The date is bound as text here and as a QDate above; both must be read back as a QDate.
        // The name is left out, so it must be NULL.
        m_e->execute(QStringLiteral("INSERT INTO tblStudent (学号, 年龄, 出生年月日) VALUES (?, ?, ?)"),
                     { QStringLiteral("1002"), 13.5, QStringLiteral("2010-12-31") });
        m_e->execute(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (?, ?, ?, ?)"),
                     { 1, 1, 1, 90 });
        m_e->execute(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (?, ?, ?, ?)"),
                     { 2, 1, 1, 85.25 });
        const auto s = m_e->query(QStringLiteral("SELECT ID, 学号, 名字, 年龄, 出生年月日, ClassID FROM tblStudent "
                                                 "ORDER BY ID"),
                                  {});
        using K = ResultTable::Kind;
        QCOMPARE(s->kind(0, 0), K::Int);
        QCOMPARE(s->value(0, 1), QVariant(QStringLiteral("1001")));
        QCOMPARE(s->kind(0, 1), K::Text);
        QCOMPARE(s->value(0, 2), QVariant(QStringLiteral("张三")));
        // The kind belongs to the cell and not to the column: the same column gives Int for 13 and
        // Real for 13.5 in the next row.
        QCOMPARE(s->kind(0, 3), K::Int);
        QCOMPARE(s->intAt(0, 3), 13);
        QCOMPARE(s->kind(1, 3), K::Real);
        QCOMPARE(s->realAt(1, 3), 13.5);
        QCOMPARE(s->value(0, 4), QVariant(QDate(2011, 3, 4)));
        QCOMPARE(s->value(1, 4), QVariant(QDate(2010, 12, 31)));
        QVERIFY(s->isNull(0, 5));
        QVERIFY(s->isNull(1, 2));

        const auto m = m_e->query(QStringLiteral("SELECT Mark, SUM(Mark) OVER (), COUNT(*) OVER (), "
                                                 "COUNT(*) OVER () = 2 FROM tblExam ORDER BY ID"),
                                  {});
        // Mark was bound as the integer 90 but comes back as Real, unlike the age above, which
        // kept its integer kind.
        QCOMPARE(m->kind(0, 0), K::Real);
        QCOMPARE(m->realAt(0, 0), 90.0);
        QCOMPARE(m->realAt(1, 0), 85.25);
        QCOMPARE(m->kind(0, 1), K::Real);
        // 90 + 85.25, repeated on each row because the window is the whole result.
        QCOMPARE(m->realAt(0, 1), 175.25);
        QCOMPARE(m->kind(0, 2), K::Int);
        QCOMPARE(m->intAt(0, 2), 2);
        // Only the truth of the comparison is checked, not its kind, so an engine may answer with
        // a number or with a boolean.
        QCOMPARE(m->value(0, 3).toBool(), true);
        // A value is compared as its column's kind, whichever kind it was bound as.
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE Mark = ?"), { QStringLiteral("90") }),
                 1);
        // Both 90 and 85.25 are above 85. If the integer parameter caused the column to be
        // compared in whole numbers, 85.25 would drop out and the count would be 1.
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE Mark > ?"), { 85 }), 2);
        // 13.0 finds the age stored as 13 and leaves out 13.5.
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE 年龄 = ?"), { 13.0 }), 1);
    }

    void resultsNameTheTableAndColumnOfEachValue()
    {
        // The table is empty at this point, so the description of the columns has to be there
        // without a single row.
        const auto all = m_e->query(QStringLiteral("SELECT * FROM tblStudent"), {});
        QStringList names;
        for (const auto& c : all->columns()) {
            QCOMPARE(c.table, QStringLiteral("tblStudent"));
            QCOMPARE(c.origin, c.name);
            names << c.name;
        }
        for (const auto& o : Schema::expectedObjects()) {
            if (o.name == QLatin1String("tblStudent"))
                QCOMPARE(names, o.columns);
        }

        // The statement mixes a different spelling of names, table aliases, a column alias and a
        // computed value. The table reported must be the real one and not "s" or "y", and the
        // origin must be the column behind the alias.
        const auto some = m_e->query(QStringLiteral("select s.id, y.年级名称, s.名字 AS Name, 1 + 1 AS Two "
                                                    "FROM tblstudent AS s JOIN tblYear AS y ON y.ID = s.YearID"),
                                     {});
        const auto& c = some->columns();
        // The statement writes "tblstudent" and "id", so these two are compared without regard to
        // case: either spelling may be reported.
        QCOMPARE(c[0].table.toLower(), QStringLiteral("tblstudent"));
        QCOMPARE(c[0].origin.toLower(), QStringLiteral("id"));
        QCOMPARE(c[1].table, QStringLiteral("tblYear"));
        QCOMPARE(c[1].origin, QStringLiteral("年级名称"));
        QCOMPARE(c[2].name, QStringLiteral("Name"));
        QCOMPARE(c[2].origin, QStringLiteral("名字"));
        QCOMPARE(c[3].name, QStringLiteral("Two"));
        // A computed value belongs to no table.
        QVERIFY(c[3].table.isEmpty());
    }

    // A key once given is never given again: a row that still refers to a deleted row must not
    // silently belong to the next one added. A row given its key by hand moves the counter on.
    void keysAreNeverGivenTwice()
    {
        const QString add = QStringLiteral("INSERT INTO tblClass (班级名称) VALUES (?)");
        for (int i = 1; i <= 3; ++i) {
            m_e->execute(add, { QStringLiteral("班%1").arg(i) });
            QCOMPARE(m_e->lastInsertKey(), i);
        }
        // Removes the highest key. A counter that took the largest remaining key plus one would
        // hand out 3 again; the next row has to get 4.
        m_e->execute(QStringLiteral("DELETE FROM tblClass WHERE ID = 3"), {});
        m_e->execute(add, { QStringLiteral("四班") });
        QCOMPARE(m_e->lastInsertKey(), 4);
        // A key given by hand raises the counter: after 10 the next one is 11.
        m_e->execute(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES (?, ?)"),
                     { 10, QStringLiteral("十班") });
        m_e->execute(add, { QStringLiteral("十一班") });
        QCOMPARE(m_e->lastInsertKey(), 11);
        // The same rule for a key that arrives through a script with the value in its text: after
        // 20 comes 21.
        m_e->executeScript(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES (20, '二十班');"));
        // Names no column at all, and must still get a key that lastInsertKey() reports.
        m_e->execute(QStringLiteral("INSERT INTO tblClass DEFAULT VALUES"), {});
        QCOMPARE(m_e->lastInsertKey(), 21);
        QCOMPARE(count(*m_e, QStringLiteral("SELECT MAX(ID) FROM tblClass")), 21);
    }

    // A row written between beginWrite() and rollback() is gone afterwards, and inTransaction()
    // follows both calls.
    void rollbackLeavesNothing()
    {
        m_e->beginWrite();
        QVERIFY(m_e->inTransaction());
        m_e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一')"), {});
        m_e->rollback();
        QVERIFY(!m_e->inTransaction());
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblYear")), 0);
    }

    // A statement that fails inside a transaction fails all of it: commit reports the failure
    // and saves none of the statements that went well.
    void aFailedStatementFailsItsTransaction()
    {
        // Written outside the transaction, so it stays and is what the second insert of the same
        // number runs into.
        m_e->execute(QStringLiteral("INSERT INTO tblStudent (学号) VALUES ('1001')"), {});
        m_e->beginWrite();
        m_e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初一')"), {});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 m_e->execute(QStringLiteral("INSERT INTO tblStudent (学号) VALUES ('1001')"), {}));
        // commit() throws here and passes on the kind of the failure that came before it, so a
        // caller who missed the first exception still learns the reason.
        try {
            m_e->commit();
            QFAIL("the commit of a failed transaction was reported as done");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
        }
        // The failed commit also ends the transaction: no rollback() is needed, and the row for
        // the year is gone.
        QVERIFY(!m_e->inTransaction());
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblYear")), 0);
        // The connection must carry nothing over from the failure: the next transaction commits as
        // usual, and its row is the only one.
        m_e->beginWrite();
        m_e->execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES ('初二')"), {});
        m_e->commit();
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblYear")), 1);
    }

    // The kind is carried as an int and compared as one. Too few and too many values are both
    // failures, so a surplus value may not be silently ignored.
    void failuresCarryTheEnginesWords_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<int>("kind");
        QTest::newRow("syntax") << "SELEC 1" << QVariantList() << int(DbError::Kind::Other);
        QTest::newRow("no such table") << "SELECT * FROM tblNone" << QVariantList() << int(DbError::Kind::Other);
        QTest::newRow("too few values") << "SELECT * FROM tblExam WHERE ID = ? AND Mark = ?" << QVariantList { 1 }
                                        << int(DbError::Kind::Other);
        QTest::newRow("too many values") << "SELECT * FROM tblExam WHERE ID = ?" << QVariantList { 1, 2 }
                                         << int(DbError::Kind::Other);
        QTest::newRow("name without value") << "INSERT INTO tblUser (UserName) VALUES (?)"
                                            << QVariantList { QVariant() } << int(DbError::Kind::Constraint);
        // Both rows are in one statement and only the second breaks the rule. The count of zero
        // checked afterwards shows that the first is not kept either.
        QTest::newRow("same mark twice")
            << "INSERT INTO tblExam (StudentID, SubjectID, ExamID) VALUES (1, 1, 1), (1, 1, 1)" << QVariantList()
            << int(DbError::Kind::Constraint);
    }
    void failuresCarryTheEnginesWords()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(int, kind);
        try {
            // Statements that write go through query() too, so its failures are checked for reads
            // and writes alike.
            m_e->query(sql, params);
            QFAIL("no failure");
        } catch (const DbError& e) {
            QCOMPARE(int(e.kind()), kind);
            QVERIFY2(!e.message().isEmpty(), "no words");
            QCOMPARE(e.statement().isEmpty(), false);
        }
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblExam")), 0); // still usable, nothing written
    }

    // Values are values wherever they come from: never part of the statement.
    void valuesNeverBecomeStatements()
    {
        // Each text means something to some SQL parser: a closing quote with a second statement,
        // placeholders, a quoted name, a backslash before a quote, a dollar quote, a comment. The
        // last is a lone ideographic space, which trimming would remove.
        const QStringList hostile = { QStringLiteral("x'); DROP TABLE tblClass; --"),
                                      QStringLiteral("?"),
                                      QStringLiteral("$1"),
                                      QStringLiteral("\"ID\""),
                                      QStringLiteral("a\\'b"),
                                      QStringLiteral("$$"),
                                      QStringLiteral("--"),
                                      QString(QChar(0x3000)) };
        for (const QString& h : hostile)
            m_e->execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES (?)"), { h });
        // There are three question marks but only one placeholder: one is inside a string literal
        // and one in the comment at the end. Counting them all would ask for three values where
        // one is given.
        const auto rows = m_e->query(QStringLiteral("SELECT 班级名称, '?', ? FROM tblClass ORDER BY ID -- ?"),
                                     { QStringLiteral("'") });
        // The row count also shows that the table survived the text that would drop it.
        QCOMPARE(rows->rowCount(), hostile.size());
        for (int r = 0; r < rows->rowCount(); ++r) {
            QCOMPARE(rows->textAt(r, 0), hostile[r]);
            QCOMPARE(rows->textAt(r, 1), QStringLiteral("?"));
            QCOMPARE(rows->textAt(r, 2), QStringLiteral("'"));
        }
    }

    // Texts of one statement each come back as given: one string in several places, its copies
    // and a part of it, and texts made for the call from other values (characters) side by side;
    // the same statement run again with other texts keeps nothing of the first run.
    void textsOfOneStatementComeBackEach()
    {
        // Copying a QString shares its characters, so shared and copy point to the same data until
        // one is changed, while part holds the first six characters, "初一（1）班". An engine that
        // hands over pointers instead of copies must keep these apart.
        const QString shared = QStringLiteral("初一（1）班 张三");
        const QString copy = shared;
        const QString part = shared.left(6);
        const QString sql = QStringLiteral("SELECT ?, ?, ?, ?, ?, ?, ?");
        // A QChar is not a QString, so its text exists only once it is converted. The two runs
        // differ in every place but the fifth, where part is used in both.
        const QVariantList first { shared, QChar(u'甲'), copy, QChar(u'乙'), part, shared, QString() };
        const QVariantList second { QStringLiteral("x"),  QChar(u'丙'),        QStringLiteral("二"), QChar(u'丁'), part,
                                    QStringLiteral("三"), QStringLiteral("四") };
        // The first list comes round again after the second, so a value left over from either run
        // would show.
        for (const QVariantList& params : { first, second, first }) {
            const auto row = m_e->query(sql, params);
            QCOMPARE(row->rowCount(), 1);
            for (int c = 0; c < params.size(); ++c)
                QCOMPARE(row->textAt(0, c), params[c].toString());
        }
    }

    // Rows written many to a statement arrive whole, in order, with the keys the database gives
    // them, a last statement carrying what is left.
    void rowsWrittenManyToAStatement()
    {
        // The number depends on how many columns a row has, here four, so it is asked for instead
        // of written down.
        const int perStatement = BatchInsert::rowsPerStatement(4);
        // Two full statements and 7 rows over: if 100 rows fitted into a statement, this would be
        // 207.
        const int rows = 2 * perStatement + 7;
        BatchInsert marks(*m_e, QStringLiteral("tblExam"),
                          { QStringLiteral("StudentID"), QStringLiteral("SubjectID"), QStringLiteral("ExamID"),
                            QStringLiteral("Mark") });
        for (int i = 0; i < rows; ++i)
            marks.add({ i, 1, 1, i % 10 == 0 ? QVariant() : QVariant(i + 0.5) });
        // add() sends a statement whenever it is full, so at this point the last 7 rows are still
        // held back. They reach the table only through finish().
        QCOMPARE(count(*m_e, QStringLiteral("SELECT COUNT(*) FROM tblExam")), 2 * perStatement);
        marks.finish();
        QCOMPARE(marks.rowsWritten(), rows);
        const auto back = m_e->query(QStringLiteral("SELECT ID, StudentID, Mark FROM tblExam ORDER BY ID"), {});
        QCOMPARE(back->rowCount(), rows);
        for (int i = 0; i < rows; ++i) {
            // Keys start at 1 and the loop at 0, so row i has key i + 1. This ties the keys to the
            // order of the calls to add().
            QCOMPARE(back->intAt(i, 0), i + 1);
            QCOMPARE(back->intAt(i, 1), i);
            QCOMPARE(back->isNull(i, 2), i % 10 == 0);
        }
        // Two values for four columns are refused.
        QVERIFY_THROWS_EXCEPTION(DbError, marks.add({ 1, 2 }));
    }

    // Two computers rebuilding a working table: the second waits for the first and then reads
    // what the first left; a computer that reads meanwhile sees the whole old table, never a
    // half-filled one, and then the whole new one.
    void rebuildsOfATableOneAtATime()
    {
        m_e->executeScript(
            QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 1, 1), ('期中', 2, 2);"));
        // Locks and snapshots belong to a connection, so each computer in this case needs one of
        // its own.
        auto second = m_db->open();
        auto reader = m_db->open();
        // From here to the commit below the table is half rebuilt: the old rows are deleted and
        // only the first new one is in.
        m_e->beginWrite();
        m_e->serializeWrites(QStringLiteral("tblStudentHz"));
        m_e->execute(QStringLiteral("DELETE FROM tblStudentHz"), {});
        m_e->execute(QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 10, 1)"), {});

        qint64 seenBySecond = -1;
        std::thread rebuilder([&] {
            second->beginWrite();
            // Has to come before the read. Once the call returns, the first rebuild is finished,
            // and the sum that follows is of its result. Whether the wait happens here or already
            // in beginWrite() is left to the engine.
            second->serializeWrites(QStringLiteral("tblStudentHz"));
            seenBySecond = count(*second, QStringLiteral("SELECT SUM(Mark) FROM tblStudentHz"));
            second->execute(QStringLiteral("DELETE FROM tblStudentHz"), {});
            second->execute(QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 20, 1)"), {});
            second->commit();
        });
        QTest::qWait(300); // the second waits for the first
        // Still the starting value: the second connection has not got as far as its read.
        QCOMPARE(seenBySecond, -1);
        // 1 + 2 from the rows committed at the start, not the 10 that the open transaction has put
        // in their place.
        QCOMPARE(count(*reader, QStringLiteral("SELECT SUM(Mark) FROM tblStudentHz")), 3); // the old table, whole
        m_e->execute(QStringLiteral("INSERT INTO tblStudentHz (考试名称, Mark, ID) VALUES ('期中', 11, 2)"), {});
        m_e->commit();
        // Joined before the result is looked at, so the second rebuild is committed and
        // seenBySecond is final. It must be 10 + 11 = 21.
        rebuilder.join();
        QCOMPARE(seenBySecond, 21); // the first's table, whole
        // The same connection that read 3 before now reads the second rebuild, so it was not held
        // to its earlier view of the table.
        QCOMPARE(count(*reader, QStringLiteral("SELECT SUM(Mark) FROM tblStudentHz")), 20);
    }

    // A connection that reads one large result on a thread of its own gets every row of it,
    // in order (the server sends such a result in chunks).
    void aBackgroundReaderGetsEveryRow()
    {
        constexpr int kRows = 45000;
        BatchInsert marks(*m_e, QStringLiteral("tblExam"),
                          { QStringLiteral("StudentID"), QStringLiteral("SubjectID"), QStringLiteral("ExamID"),
                            QStringLiteral("Mark") });
        for (int i = 0; i < kRows; ++i)
            marks.add({ i, 1, 1, i % 7 == 0 ? QVariant() : QVariant(i / 2.0) });
        // Writes the rows still held back; without it the other connection would find fewer than
        // kRows.
        marks.finish();
        // Opened by location and not through m_db->open(), because this case needs its own open
        // mode.
        auto reader = TestEngines::create();
        reader->open(m_db->location(), Engine::OpenMode::BackgroundRead);
        const auto rows
            = reader->query(QStringLiteral("SELECT ID, Mark FROM tblExam WHERE ExamID = ? ORDER BY ID"), { 1 });
        QCOMPARE(rows->rowCount(), kRows);
        QCOMPARE(rows->columns()[0].table, QStringLiteral("tblExam"));
        // Every row is checked, not just the count, so a part that was lost, repeated or out of
        // order is found where it begins.
        for (int i = 0; i < kRows; ++i) {
            QCOMPARE(rows->intAt(i, 0), i + 1);
            QCOMPARE(rows->isNull(i, 1), i % 7 == 0);
        }
        // Row 44999 is not one of the empty ones, as 44999 % 7 is 3, and holds 22499.5.
        QCOMPARE(rows->realAt(kRows - 1, 1), (kRows - 1) / 2.0);
        // The read must not leave a transaction open behind it.
        QVERIFY(!reader->inTransaction());
    }

    void interruptStopsAStatementOfAnotherThread()
    {
        // Filled in by the thread. An exception that left the thread function would end the
        // program, so it is caught there and kept for the check after join().
        std::optional<DbError> failure;
        std::thread reader([&] {
            try {
                // Counts to a thousand million one row at a time, which takes far longer than the
                // wait below, so the statement is still running when it is interrupted.
                m_e->query(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
                                          "WHERE x < 1000000000) SELECT COUNT(*) FROM c"),
                           {});
            } catch (const DbError& e) {
                failure = e;
            }
        });
        QTest::qWait(300);
        // Called from this thread while the other is inside query() on the same engine. It makes
        // that call throw, which is what lets join() return.
        m_e->interrupt();
        reader.join();
        QVERIFY(failure.has_value());
        // The connection is being given up: nothing more runs on it.
        QVERIFY_THROWS_EXCEPTION(DbError, m_e->query(QStringLiteral("SELECT 1"), {}));
    }
};

// No GUI is needed, but QTest::qWait runs an event loop, which this macro's QCoreApplication
// provides. The include after it brings in the moc output that Q_OBJECT requires for a class
// declared in a source file.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
