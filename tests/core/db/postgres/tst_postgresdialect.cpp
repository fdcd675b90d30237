// SPDX-License-Identifier: GPL-3.0-or-later
// The program's statements in the server's dialect, without a server.

#include "core/db/postgres/PostgresDialect.h"

#include <QTest>

// Runs the translator on fixed statements and compares its results, so no connection is opened.
// The table of spellings maps a name folded to lower case to the form the schema uses, and the
// tests pass that same constant table to the translator and to the quoting function. One test is
// driven by rows of input, expected text and number of values; the others check what is reported
// about a statement beside its text, and the quoting and folding of single names.
class TestPostgresDialect : public QObject
{
    Q_OBJECT

    const PostgresDialect::Spellings m_known = {
        { QStringLiteral("tblexam"), QStringLiteral("tblExam") },
        { QStringLiteral("mark"), QStringLiteral("Mark") },
        { QStringLiteral("id"), QStringLiteral("ID") },
        { QStringLiteral("studentid"), QStringLiteral("StudentID") },
        { QStringLiteral("班级名称"), QStringLiteral("班级名称") },
        { QStringLiteral("lower"), QStringLiteral("lower") },
    };

private slots:
    void translate_data()
    {
        // Each row must stream its values in this order and with these types.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("parameters");
        QTest::newRow("values and names")
            << "SELECT Mark FROM tblexam WHERE StudentID = ? AND mark > ?"
            << "SELECT \"Mark\" FROM \"tblExam\" WHERE \"StudentID\" = $1 AND \"Mark\" > $2" << 2;
        // Two names stay bare for different reasons: total is not in the table, while 班级名称 is
        // there with a spelling equal to its key.
        QTest::newRow("qualified and unknown names")
            << "select e.ID, e.total, x.班级名称 from tblExam as e"
            << "select e.\"ID\", e.total, x.班级名称 from \"tblExam\" as e" << 0;
        QTest::newRow("texts stay as written") << "SELECT 'Mark ? ''ID''' || ? FROM tblExam"
                                               << "SELECT 'Mark ? ''ID''' || $1 FROM \"tblExam\"" << 1;
        // A quoted name is exact to the server, so "mark" is not respelled to "Mark" although the
        // table knows it.
        QTest::newRow("quoted names stay as written") << "SELECT \"mark\", \"a\"\"?\" FROM \"tblExam\""
                                                      << "SELECT \"mark\", \"a\"\"?\" FROM \"tblExam\"" << 0;
        // The line comment ends at \n, so the FROM after it is translated again. Neither ? inside
        // a comment uses up a number, which leaves $1 for the last one.
        QTest::newRow("comments stay as written")
            << "SELECT ID -- Mark ?\nFROM tblExam /* ID ? */ WHERE ID = ?"
            << "SELECT \"ID\" -- Mark ?\nFROM \"tblExam\" /* ID ? */ WHERE \"ID\" = $1" << 1;
        QTest::newRow("dollar-quoted bodies stay as written")
            << "CREATE FUNCTION f() RETURNS int AS $body$ SELECT Mark FROM tblExam WHERE x = '?' $body$ LANGUAGE sql"
            << "CREATE FUNCTION f() RETURNS int AS $body$ SELECT Mark FROM tblExam WHERE x = '?' $body$ LANGUAGE sql"
            << 0;
        // Only ? placeholders are counted: a $1 already in the text passes through and the count
        // stays 0.
        QTest::newRow("the server's own parameters") << "SELECT $1::int, Mark FROM tblExam"
                                                     << "SELECT $1::int, \"Mark\" FROM \"tblExam\"" << 0;
        // The written number wins over the position; numbering from left to right would turn ?2
        // into $1 and swap the values.
        QTest::newRow("numbered values") << "SELECT ?2, ?1"
                                         << "SELECT $2, $1" << 2;
        QTest::newRow("numbers are not names") << "SELECT 1e5, 2.5, .5, 1e FROM tblExam"
                                               << "SELECT 1e5, 2.5, .5, 1e FROM \"tblExam\"" << 0;
        // The server folds an unquoted LOWER to lower by itself, which already is the known
        // spelling.
        QTest::newRow("names spelled in lower case need no quotes") << "SELECT LOWER(班级名称) FROM tblExam"
                                                                    << "SELECT LOWER(班级名称) FROM \"tblExam\"" << 0;
        QTest::newRow("double equals") << "SELECT 1 WHERE ID == ?"
                                       << "SELECT 1 WHERE \"ID\" = $1" << 1;
        QTest::newRow("escape string") << "SELECT E'it\\'s ?', ?"
                                       << "SELECT E'it\\'s ?', $1" << 1;
        // The open text runs to the end of the input: its ? is not counted and nothing is thrown.
        QTest::newRow("unterminated text") << "SELECT 'Mark ?"
                                           << "SELECT 'Mark ?" << 0;
        // Empty values sort below all others, as in the file.
        QTest::newRow("order of empty values")
            << "SELECT ID FROM tblExam ORDER BY Mark DESC, ID"
            << "SELECT \"ID\" FROM \"tblExam\" ORDER BY \"Mark\" DESC NULLS LAST, \"ID\" NULLS FIRST" << 0;
        QTest::newRow("order that says where empty values go")
            << "SELECT 1 ORDER BY x NULLS LAST, y DESC NULLS FIRST"
            << "SELECT 1 ORDER BY x NULLS LAST, y DESC NULLS FIRST" << 0;
        // The addition goes at the end of each sort term: before the parenthesis closing the
        // window, before the comma and before LIMIT. The parentheses of (b + 1) do not end a term,
        // and PARTITION BY gets nothing.
        QTest::newRow("orders in windows, expressions and limits")
            << "SELECT RANK() OVER (PARTITION BY a ORDER BY (b + 1) DESC) FROM t ORDER BY CASE WHEN c THEN 1 END, 2 "
               "ASC "
               "LIMIT ?"
            << "SELECT RANK() OVER (PARTITION BY a ORDER BY (b + 1) DESC NULLS LAST) FROM t ORDER BY CASE WHEN c THEN "
               "1 "
               "END NULLS FIRST, 2 ASC NULLS FIRST LIMIT $1"
            << 1;
        QTest::newRow("order in a subquery")
            << "SELECT * FROM (SELECT x FROM t ORDER BY x DESC) AS s ORDER BY 'a';"
            << "SELECT * FROM (SELECT x FROM t ORDER BY x DESC NULLS LAST) AS s ORDER BY 'a' NULLS FIRST;" << 0;
    }
    void translate()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QFETCH(int, parameters);
        const auto t = PostgresDialect::translate(sql, m_known);
        // The translated text is UTF-8 bytes, so it is decoded before the comparison.
        QCOMPARE(QString::fromUtf8(t.text), expected);
        QCOMPARE(t.parameters, parameters);
    }

    void labelsAndInsertTargets()
    {
        const auto select = PostgresDialect::translate(
            QStringLiteral("SELECT SUM(Mark) AS Total, COUNT(*) AS n, ID AS \"Key\" FROM tblExam"), m_known);
        QCOMPARE(select.command, QStringLiteral("SELECT"));
        // Labels are looked up by the folded alias and give back the case written in the
        // statement, which the server loses for unquoted names.
        QCOMPARE(select.labels.value(QStringLiteral("total")), QStringLiteral("Total"));
        QCOMPARE(select.labels.value(QStringLiteral("n")), QStringLiteral("n"));
        // A quoted alias keeps its case on the server, so it needs no entry.
        QVERIFY(!select.labels.contains(QStringLiteral("key")));

        // The command comes back in upper case, and table and columns in their known spelling
        // without quotes, whether they were written bare or quoted.
        const auto named = PostgresDialect::translate(
            QStringLiteral("insert into tblexam (StudentID, \"Mark\") values (?, ?)"), m_known);
        QCOMPARE(named.command, QStringLiteral("INSERT"));
        QCOMPARE(named.insertTable, QStringLiteral("tblExam"));
        QCOMPARE(named.insertColumns, QStringList({ "StudentID", "Mark" }));

        // Without a column list the table is still reported and the list stays empty.
        const auto bare = PostgresDialect::translate(QStringLiteral("INSERT INTO tblExam SELECT * FROM x"), m_known);
        QCOMPARE(bare.insertTable, QStringLiteral("tblExam"));
        QVERIFY(bare.insertColumns.isEmpty());
    }

    void quoting()
    {
        // The lookup folds first: TBLEXAM becomes tblexam, which gives tblExam. An unknown name is
        // quoted as it stands, with a quote inside it doubled.
        QCOMPARE(PostgresDialect::quote(QStringLiteral("TBLEXAM"), m_known), QStringLiteral("\"tblExam\""));
        QCOMPARE(PostgresDialect::quote(QStringLiteral("a\"b"), m_known), QStringLiteral("\"a\"\"b\""));
        // Only ASCII letters fold: A and M change, É does not.
        QCOMPARE(PostgresDialect::foldName(QStringLiteral("ÉxAM班")), QStringLiteral("Éxam班"));
    }
};

QTEST_GUILESS_MAIN(TestPostgresDialect)
#include "tst_postgresdialect.moc"
