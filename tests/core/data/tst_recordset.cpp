// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/data/RecordEdit.h"
#include "core/db/DbError.h"
#include "tests/support/TestDatabase.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Checks how a result set held in memory behaves against a small school database: walking,
// editing, filtering, sorting, cloning and closing. The tests open a RecordSet through
// CurrentDb(), write through a RecordEdit bound to it, and then query the database again, so that
// a change made only in memory would not pass. The database object must exist before CurrentDb()
// is used, so it is rebuilt around each test and no test sees rows written by another. Writes that
// go past the result set, by m_db or execute(), stand for changes made elsewhere.
class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

    // Lists one field over the rows in view, in the order shown. It reads by row index rather than
    // by moving through the set, so a test can call it and still check which row is current
    // afterwards.
    static QStringList column(const RecordSetPtr& rs, const QString& name)
    {
        QStringList out;
        for (int i = 0; i < rs->RecordCount(); ++i)
            out << rs->valueAt(i, rs->FieldIndex(name)).toString();
        return out;
    }

private slots:
    // QTest calls this before each test function, and before each data row of a data-driven one,
    // so keys and row counts always start from the same script.
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void walksRowsAndReadsFields()
    {
        // ORDER BY fixes the row order that the name list and the date checks below depend on; SQL
        // promises none without it.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        QCOMPARE(rs->RecordCount(), 5); // exact at once
        QCOMPARE(rs->FieldCount(), 12);
        QCOMPARE(rs->FieldName(1), QStringLiteral("学号"));
        // With rows present the set opens on its first row, so a loop may read before it moves.
        QVERIFY(!rs->atBOF() && !rs->atEOF());
        QStringList names;
        // Stepping past the last row sets atEOF, which ends the loop. Five rows give five reads
        // and five moves, the last of which leaves no current row.
        while (!rs->atEOF() && !rs->atBOF()) {
            names << rs->Fields(QStringLiteral("名字")).toString();
            rs->MoveNext();
        }
        QCOMPARE(names, (QStringList { "张三", "李四", "王五", "赵六", "钱七" }));
        QVERIFY(rs->atEOF());
        // MoveFirst brings back a current row after the end was reached; the field reads that
        // follow need one.
        rs->MoveFirst();
        QCOMPARE(rs->Fields(1).toString(), QStringLiteral("1001"));
        // Names match without regard to case; typed values come back typed.
        QCOMPARE(rs->Fields(QStringLiteral("classid")).typeId(), QMetaType::LongLong);
        // The date comes back as a date, not only as text; the third row, two moves on, has none
        // and reads as null.
        QCOMPARE(rs->Fields(QStringLiteral("出生年月日")).toDate(), QDate(2011, 3, 4));
        rs->MoveNext();
        rs->MoveNext();
        QVERIFY(rs->Fields(QStringLiteral("出生年月日")).isNull());
        // An unknown name and an index outside the 12 fields both throw. A null value therefore
        // means an empty cell, never a misspelt field.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(QStringLiteral("NoSuchColumn")));
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(99));
    }

    void emptyResultIsAtBothEnds()
    {
        // The exam name is bound to the ? and is not part of the statement text.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM qryExam WHERE 考试名称 = ?"), { "无此考试" });
        QCOMPARE(rs->RecordCount(), 0);
        // Both ends are true at once only when there is no row, which is why a loop testing either
        // end does not run at all here.
        QVERIFY(rs->atBOF());
        QVERIFY(rs->atEOF());
        // Field 0 exists in the result, but without a current row there is nothing to read, and
        // that is an error rather than a null.
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(0));
    }

    void statementTextIsTrimmedAndLosesSemicolons()
    {
        // The blanks around the statement and its closing semicolon go, and so does the semicolon
        // inside the quotes: the comparison is then with 一班, which one class has.
        auto rs
            = CurrentDb().openRecordSet(QStringLiteral("  SELECT 班级名称 FROM tblClass WHERE 班级名称 = ';一班';  "));
        QCOMPARE(rs->RecordCount(), 1);
        // A bare table or view name is accepted in place of a SELECT and gives all its rows and
        // fields.
        auto byName = CurrentDb().openRecordSet(QStringLiteral("qryStudent"));
        QCOMPARE(byName->RecordCount(), 5);
        QCOMPARE(byName->FieldName(0), QStringLiteral("年级名称"));
        QCOMPARE(byName->FieldName(4), QStringLiteral("名字"));
        // The bare name is matched without regard to case, as field names are.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("QRYEXAM"))->RecordCount(), 11);
    }

    void onlyOneStatementRuns()
    {
        // Two statements in one text are refused as a whole.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 CurrentDb().execute(QStringLiteral("DELETE FROM tblExam; DELETE FROM tblStudent")));
        // All 11 marks are still there, so the first DELETE did not run before the second was
        // noticed.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblExam"))->RecordCount(), 11);
    }

    void addNewGetsTheKeyFromTheDatabase()
    {
        // The table starts with two classes, so the added one is the third row, at position 2.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass"));
        QSignalSpy inserted(rs.get(), &RecordSet::rowInserted);
        RecordEdit edit(rs);
        edit.addNew();
        edit.setField(QStringLiteral("班级名称"), QStringLiteral("三班"));
        QVERIFY(edit.value(QStringLiteral("ID")).isNull()); // not assigned until saved
        // Only update() sends the row to the database; until then addNew() and setField() just
        // collect values.
        edit.update();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(rs->RecordCount(), 3);
        // The saved row is appended and becomes the current one, so its new key can be read from
        // the result set directly.
        QCOMPARE(rs->AbsolutePosition(), 2);
        QCOMPARE(rs->Fields(QStringLiteral("ID")).toLongLong(), 3);
        // Looking the row up by the key just read proves that key is the stored one and not a
        // guess made in memory.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT 班级名称 FROM tblClass WHERE ID = 3")).toString(),
                 QStringLiteral("三班"));
    }

    void keysAreNeverReused()
    {
        // Exam 2 has the highest key. A key chosen as highest remaining plus one would be 2 again;
        // the expected 3 shows that the database remembers keys already given out.
        CurrentDb().execute(QStringLiteral("DELETE FROM tblExamInfo WHERE ID = 2"));
        CurrentDb().execute(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES ('补考')"));
        // Old marks of exam 2 must not become marks of the new exam.
        QCOMPARE(
            CurrentDb().queryValue(QStringLiteral("SELECT ID FROM tblExamInfo WHERE 考试名称 = '补考'")).toLongLong(),
            3);
    }

    void updateChangesTheCurrentRow()
    {
        // The result holds just the one student with this number, so the current row is the row to
        // change and no move is needed.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent WHERE 学号 = ?"), { "1002" });
        QSignalSpy changed(rs.get(), &RecordSet::rowChanged);
        RecordEdit edit(rs);
        edit.setField(QStringLiteral("名字"), QStringLiteral("李四四"));
        edit.setField(QStringLiteral("出生年月日"), QDate(2012, 1, 31));
        // A value set but not yet saved is what the edit itself returns.
        QCOMPARE(edit.value(QStringLiteral("名字")).toString(), QStringLiteral("李四四")); // pending
        edit.update();
        // Two fields were set, but they are saved together and announced by one signal.
        QCOMPARE(changed.count(), 1);
        // A second result set reads the stored row, since the first could show the new values
        // without their having been written.
        auto again
            = CurrentDb().openRecordSet(QStringLiteral("SELECT 名字, 出生年月日 FROM tblStudent WHERE 学号 = '1002'"));
        QCOMPARE(again->Fields(0).toString(), QStringLiteral("李四四"));
        QCOMPARE(again->Fields(1).toDate(), QDate(2012, 1, 31));
    }

    void refusedWriteChangesNothing()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        // The refused row is a new one, so neither the result set nor the table may grow from the
        // attempt.
        RecordEdit edit(rs);
        edit.addNew();
        edit.setField(QStringLiteral("学号"), QStringLiteral("1001")); // taken
        try {
            // The number 1001 belongs to 张三. The refusal has to arrive as an exception; if
            // update() returns, QFAIL ends the test at once.
            edit.update();
            QFAIL("a second student with the same number was stored");
        } catch (const DbError& e) {
            // The kind lets a caller tell a broken rule of the database from other failures
            // without reading the message.
            QCOMPARE(e.kind(), DbError::Kind::Constraint);
            // The engine's words name what refused the row.
            QVERIFY2(e.message().contains(QStringLiteral("学号")), qPrintable(e.message()));
        }
        // The count is taken before cancel(), so the failed row was not put into the result set
        // even while its values are still pending.
        QCOMPARE(rs->RecordCount(), 5);
        edit.cancel();
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(), 5);
    }

    void rowDeletedElsewhereIsReported()
    {
        // The rows must be read before the DELETE, so that the result set still holds a row the
        // table has lost.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass ORDER BY ID"));
        m_db->exec(QStringLiteral("DELETE FROM tblClass WHERE ID = 1"));
        RecordEdit edit(rs);
        edit.setField(QStringLiteral("班级名称"), QStringLiteral("改名"));
        try {
            edit.update();
            QFAIL("update of a vanished row reported as success");
        } catch (const DbError& e) {
            // To the engine an UPDATE that matches no row is a success that changed nothing, so
            // this case needs a kind of its own to be noticed.
            QCOMPARE(e.kind(), DbError::Kind::RowGone);
        }
    }

    void deleteRemovesTheCurrentRowAtOnce()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        // Position 4 is the last of five rows; no row follows it to take its place.
        rs->setAbsolutePosition(4);
        QSignalSpy removed(rs.get(), &RecordSet::rowRemoved);
        // remove() acts at once on the current row and needs no update() after it.
        RecordEdit(rs).remove();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(rs->RecordCount(), 4);
        QCOMPARE(rs->AbsolutePosition(), 3); // the row before the last one deleted
        // Deleting the first row is the other case: the following row, 1002, moves up to position
        // 0 and becomes current.
        rs->setAbsolutePosition(0);
        RecordEdit(rs).remove();
        QCOMPARE(rs->Fields(QStringLiteral("学号")).toString(), QStringLiteral("1002"));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(), 3);
    }

    // After a write made elsewhere, the row shows as the database has it: changed in place,
    // appended as the current row, or gone; the current row follows a removal before it.
    void resyncShowsTheRowAsStored()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        // The current row stands after both rows touched first below, so that a change and a
        // removal before it can be told apart by their effect on it.
        rs->setAbsolutePosition(3); // 赵六
        QSignalSpy changed(rs.get(), &RecordSet::rowChanged);
        QSignalSpy inserted(rs.get(), &RecordSet::rowInserted);
        QSignalSpy removed(rs.get(), &RecordSet::rowRemoved);

        // The statement goes straight to the database, so the result set knows nothing of it until
        // resync() is given the key.
        CurrentDb().execute(QStringLiteral("UPDATE tblStudent SET 名字 = '李四四' WHERE ID = 2"));
        RecordEdit::resync(rs, 2);
        QCOMPARE(changed.count(), 1);
        // The signal carries the row's position, not its key: the student with ID 2 is at position
        // 1.
        QCOMPARE(changed.first().first().toInt(), 1);
        QCOMPARE(rs->valueAt(1, 2).toString(), QStringLiteral("李四四"));
        // A row changed in place moves nothing, so the current position stays as it was.
        QCOMPARE(rs->AbsolutePosition(), 3);

        CurrentDb().execute(QStringLiteral("DELETE FROM tblStudent WHERE ID = 1"));
        RecordEdit::resync(rs, 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(rs->RecordCount(), 4);
        // With the first row gone 赵六 is at position 2 instead of 3. The current row is followed by
        // identity; keeping the number 3 would have landed on 钱七.
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("赵六"));

        CurrentDb().execute(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('3001', '新')"));
        // The new key was assigned by the database, so it is looked up by the unique student
        // number before the resync.
        RecordEdit::resync(rs, CurrentDb().queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE 学号 = '3001'")));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(rs->RecordCount(), 5);
        // Four rows were left, so the appended one is at position 4, and it takes over as the
        // current row.
        QCOMPARE(rs->AbsolutePosition(), 4);
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("新"));

        // A key neither here nor in the database changes nothing; a clone sees the rows.
        RecordEdit::resync(rs, 999);
        QCOMPARE(rs->RecordCount(), 5);
        QCOMPARE(rs->Clone()->RecordCount(), 5);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(), 5);
    }

    void resultsOverViewsAreReadOnly()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("qryExam"));
        // Updatability can be asked beforehand; a RecordEdit on such a result already throws when
        // it is constructed, before any value is set.
        QVERIFY(!rs->isUpdatable());
        // Nothing writes it back: changing a cell, deleting or adding a row.
        QVERIFY_THROWS_EXCEPTION(DbError, RecordEdit { rs });
        // A plain table can otherwise be edited, so here the requested access alone makes the
        // result read-only.
        auto readOnly = CurrentDb().openRecordSet(QStringLiteral("tblClass"), {}, Database::Access::ReadOnly);
        QVERIFY(!readOnly->isUpdatable());
    }

    void filterKeepsMatchingRows()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("qryStudent"));
        // All pairs must match: four students are in 初一, but 赵六 is in 二班 and drops out.
        rs->setFilter({ { QStringLiteral("年级名称"), QStringLiteral("初一") },
                        { QStringLiteral("班级名称"), QStringLiteral("一班") } });
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "张三", "李四", "王五" }));
        // Applying a filter leaves the first matching row current.
        QCOMPARE(rs->AbsolutePosition(), 0);
        // An empty value matches only empty texts, never every row.
        rs->setFilter(
            { { QStringLiteral("年级名称"), QString() }, { QStringLiteral("班级名称"), QStringLiteral("一班") } });
        QCOMPARE(rs->RecordCount(), 0);
        QVERIFY(rs->atEOF() && rs->atBOF());
        // Filtering hides rows without discarding them, so clearing brings back all five with no
        // new query.
        rs->clearFilter();
        QCOMPARE(rs->RecordCount(), 5);
    }

    void filterComparesLikeTheDatabase()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblUser (UserName, PassWord, UserLevel, UserID) VALUES ('Admin', 'x', "
                                  "1, 1), ('bob', 'y', 3, 3)"));
        auto rs = CurrentDb().openRecordSet(QStringLiteral("Select * from tblUser"));
        // Both the field name and the value differ in case from what is stored, and the row is
        // still found.
        rs->setFilter({ { QStringLiteral("username"), QStringLiteral("ADMIN") } });
        QCOMPARE(rs->RecordCount(), 1);
        rs->setFilter({ { QStringLiteral("UserLevel"), QStringLiteral("3") } }); // a number given as text
        QCOMPARE(column(rs, QStringLiteral("UserName")), QStringList { "bob" });
        // The same field is now compared with a number; text and number have to give the same kind
        // of match.
        rs->setFilter({ { QStringLiteral("UserLevel"), 1 } });
        QCOMPARE(column(rs, QStringLiteral("UserName")), QStringList { "Admin" });
        // A value is a value: quotes and "or" are not parsed.
        rs->setFilter({ { QStringLiteral("UserName"), QStringLiteral("x' or '1'='1") } });
        QCOMPARE(rs->RecordCount(), 0);
    }

    void cloneSharesRowsWithoutTheFilter()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        // Only 赵六 is in class 2, so the original shows one row while the clone shows five.
        rs->setFilter({ { QStringLiteral("ClassID"), 2 } });
        QCOMPARE(rs->RecordCount(), 1);
        auto clone = rs->Clone();
        QCOMPARE(clone->RecordCount(), 5);
        // The clone has a current row of its own and starts on the first one, whatever the
        // original stands on.
        QCOMPARE(clone->AbsolutePosition(), 0);
        clone->setAbsolutePosition(3); // 赵六, the filtered row
        // The edit is bound to the clone, yet the original loses its only visible row too, since
        // both look at the same rows.
        RecordEdit(clone).remove();
        // The shared rows lost the deleted one, also under the original's filter.
        QCOMPARE(rs->RecordCount(), 0);
        QCOMPARE(clone->RecordCount(), 4);
    }

    // Each row gives a search text and the names that must remain, in result order. An empty text
    // means no filter, unlike an empty value in setFilter(), which matches only empty cells.
    void textFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("part of a name") << QStringLiteral("三") << QStringList { "张三" };
        QTest::newRow("a grade, in every row of it")
            << QStringLiteral("初一") << QStringList { "张三", "李四", "王五", "赵六" };
        QTest::newRow("letters without regard to case") << QStringLiteral("abc") << QStringList { "钱七" };
        QTest::newRow("in no column") << QStringLiteral("初三") << QStringList {};
        QTest::newRow("a pattern is a text") << QStringLiteral("%") << QStringList {};
        QTest::newRow("empty keeps every row") << QString() << QStringList { "张三", "李四", "王五", "赵六", "钱七" };
    }
    void textFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // This address gives the letter case row something to find; the database is new for every
        // data row, so the change is made each time.
        m_db->exec(QStringLiteral("UPDATE tblStudent SET 家庭地址 = 'ABC路' WHERE 名字 = '钱七'"));
        auto rs = CurrentDb().openRecordSet(QStringLiteral("qryStudent"));
        // Only these columns are searched. A match in any one of them keeps the row.
        const QVector<int> columns { rs->FieldIndex(QStringLiteral("年级名称")), rs->FieldIndex(QStringLiteral("名字")),
                                     rs->FieldIndex(QStringLiteral("家庭地址")) };
        rs->setTextFilter({ text, columns, {} });
        QCOMPARE(column(rs, QStringLiteral("名字")), names);
        // The count before the text filter stays 5 whatever the text hides, as no value filter is
        // set.
        QCOMPARE(rs->RecordCountBeforeTextFilter(), 5);
    }

    void textFilterKeepsTheCurrentRowAndHonoursDisplayAndValueFilters()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        // 赵六 will be the only match, so the row can stay current while its position changes from 3
        // to 0.
        rs->setAbsolutePosition(3); // 赵六, class 2
        const int classColumn = rs->FieldIndex(QStringLiteral("ClassID"));
        // The class key is shown as its name: the filter matches the name, not the number.
        const QHash<int, QString> classNames { { 1, QStringLiteral("一班") }, { 2, QStringLiteral("二班") } };
        RecordSet::TextFilter byClass { QStringLiteral("二班"), { classColumn }, {} };
        // The function turns a stored key into the text the user sees, here 2 into 二班, and the
        // filter searches that text.
        byClass.display.insert(classColumn, [&](const QVariant& v) { return classNames.value(v.toInt()); });
        QSignalSpy reset(rs.get(), &RecordSet::reset);
        rs->setTextFilter(byClass);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(column(rs, QStringLiteral("名字")), QStringList { "赵六" });
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("赵六"));
        // The key 2 is stored in the row of 赵六 but never displayed, so searching for it finds
        // nothing.
        byClass.text = QStringLiteral("2");
        rs->setTextFilter(byClass);
        QCOMPARE(rs->RecordCount(), 0);

        // With a value filter as well, both must pass; the count before the text is the value filter's.
        byClass.text = QStringLiteral("一班");
        rs->setTextFilter(byClass);
        // The text filter set before stays in force when a value filter is added.
        rs->setFilter({ { QStringLiteral("性别"), QStringLiteral("男") } });
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "张三", "王五", "钱七" }));
        QCOMPARE(rs->RecordCountBeforeTextFilter(), 3);
        // A default text filter removes the text condition only; the three rows of the value
        // filter remain.
        rs->setTextFilter({});
        QCOMPARE(rs->RecordCount(), 3);
    }

    void rowsAddedChangedAndDeletedUnderATextFilter()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        const int name = rs->FieldIndex(QStringLiteral("名字"));
        // The filter leaves 张三 alone in view, which makes it the first row for the edit further
        // down.
        rs->setTextFilter({ QStringLiteral("张"), { name }, {} });
        QCOMPARE(rs->RecordCount(), 1);
        // A row just added stays in view although it does not match.
        RecordEdit edit(rs);
        edit.addNew();
        edit.setField(QStringLiteral("名字"), QStringLiteral("孙八"));
        edit.update();
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "张三", "孙八" }));
        // A changed value is matched as it is now.
        rs->MoveFirst();
        // The same RecordEdit serves again after update(). It takes the row that is current when
        // the new edit begins, here 张三, not the one it last saved.
        edit.setField(QStringLiteral("名字"), QStringLiteral("周三"));
        edit.update();
        // Setting the same text again matches every row afresh: 张三 is now 周三, and 孙八 is no longer
        // kept in view as a new row.
        rs->setTextFilter({ QStringLiteral("张"), { name }, {} });
        QCOMPARE(rs->RecordCount(), 0);
        rs->setTextFilter({ QStringLiteral("周"), { name }, {} });
        QCOMPARE(column(rs, QStringLiteral("名字")), QStringList { "周三" });
        // 周三 is the only row in view and thus the current one, so it is the row deleted.
        edit.remove();
        QCOMPARE(rs->RecordCount(), 0);
        rs->setTextFilter({});
        // Five rows, one added and one deleted, make five again.
        QCOMPARE(rs->RecordCount(), 5);
    }

    void sortOrdersByKindAndKeepsTies()
    {
        // One missing age and one three-digit number prepare the cases of empty values and of
        // numbers compared by value.
        m_db->exec(QStringLiteral("UPDATE tblStudent SET 年龄 = NULL WHERE 名字 = '王五';"
                                  "UPDATE tblStudent SET 学号 = '999' WHERE 名字 = '钱七'"));
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        rs->setAbsolutePosition(1); // 李四
        rs->setSort(rs->FieldIndex(QStringLiteral("年龄")));
        // Empty first, then by value; the two 13s and the 14s keep the result's order.
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "王五", "张三", "李四", "赵六", "钱七" }));
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("李四"));
        // Descending is not the ascending list turned round: 张三, 李四 and 赵六 tie and stay in that
        // order both times, while the empty age goes last.
        rs->setSort(rs->FieldIndex(QStringLiteral("年龄")), Qt::DescendingOrder);
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "钱七", "张三", "李四", "赵六", "王五" }));
        // Names in pinyin order: li, qian, wang, zhang, zhao; numbers within a text by value.
        rs->setSort(rs->FieldIndex(QStringLiteral("名字")));
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "李四", "钱七", "王五", "张三", "赵六" }));
        // Compared as plain text, 999 would come after 1004; by value it comes first.
        rs->setSort(rs->FieldIndex(QStringLiteral("学号")));
        QCOMPARE(column(rs, QStringLiteral("学号")), (QStringList { "999", "1001", "1002", "1003", "1004" }));
        // A column of -1 takes the sort away and restores the order of the query; 李四 has stayed
        // current throughout.
        rs->setSort(-1);
        QCOMPARE(column(rs, QStringLiteral("名字")), (QStringList { "张三", "李四", "王五", "赵六", "钱七" }));
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("李四"));
    }

    void closedResultIsClosed()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("tblClass"));
        // State is 1 while the result is open and 0 once it is closed.
        QCOMPARE(rs->State(), 1);
        rs->Close();
        QCOMPARE(rs->State(), 0);
        // A closed result answers like an empty one, so loops over it end at once, and reading a
        // field throws.
        QCOMPARE(rs->RecordCount(), 0);
        QVERIFY(rs->atEOF());
        QVERIFY_THROWS_EXCEPTION(DbError, rs->Fields(0));
    }

    void resultOutlivingItsConnectionFailsClearly()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("tblClass"));
        // The rows were read before the connection closed, so starting an edit still works; only
        // saving needs the database.
        CloseDatabase();
        RecordEdit edit(rs);
        edit.setField(QStringLiteral("班级名称"), QStringLiteral("x"));
        try {
            edit.update();
            QFAIL("write without a connection reported as success");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbError::Kind::NotConnected);
        }
        // The failed save keeps the value, so the user's input is not lost; cancel() then goes
        // back to the text that was read.
        QCOMPARE(edit.value(QStringLiteral("班级名称")).toString(), QStringLiteral("x")); // still pending
        edit.cancel();
        QCOMPARE(edit.value(QStringLiteral("班级名称")).toString(), QStringLiteral("一班"));
    }

    // An edit is not lost when the current row moves on: it writes the row it was begun on.
    void anEditKeepsItsRowWhenTheCurrentRowMoves()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblYear ORDER BY ID"));
        RecordEdit edit(rs);
        // The first setField() ties the edit to the current row, the year with ID 1, before
        // MoveNext() goes to ID 2.
        edit.setField(QStringLiteral("年级名称"), QStringLiteral("七年级"));
        rs->MoveNext();
        edit.update();
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT 年级名称 FROM tblYear WHERE ID = 1")).toString(),
                 QStringLiteral("七年级"));
        // The row that was current at the time of the save must be untouched.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT 年级名称 FROM tblYear WHERE ID = 2")).toString(),
                 QStringLiteral("初二"));
    }

    // A text that repeats within a column is stored once; every cell still reads back as its
    // own value: short and long texts, empty ones, texts that differ only inside, and a column
    // with more distinct texts than are remembered.
    void repeatedTextsReadBackExactly()
    {
        // Rows 0 to 2999 are generated by the query. The second column has 300 distinct texts, the
        // third prefixes of 0 to 36 characters, the fourth two texts that differ in one character
        // in the middle.
        auto rs = CurrentDb().openRecordSet(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 2999) "
            "SELECT i, '名' || (i % 300) AS many, substr('abcdefghijklmnopqrstuvwxyz0123456789', 1, i % 37) AS prefix, "
            "'2024学年' || CASE i % 2 WHEN 0 THEN '上' ELSE '下' END || '学期期中考试' AS middle FROM n"));
        QCOMPARE(rs->RecordCount(), 3000);
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789");
        for (int r = 0; r < rs->RecordCount(); ++r) {
            // The expected texts are worked out from the row's own number: for 2999 they are 名299,
            // ab (2999 % 37 is 2) and the 下 text, as it is odd.
            const int i = rs->valueAt(r, 0).toInt();
            QCOMPARE(rs->textAt(r, 1), QStringLiteral("名") + QString::number(i % 300));
            QCOMPARE(rs->textAt(r, 2), letters.left(i % 37));
            QCOMPARE(rs->textAt(r, 3),
                     i % 2 ? QStringLiteral("2024学年下学期期中考试") : QStringLiteral("2024学年上学期期中考试"));
        }
    }

    void wrongParameterCountIsAnError()
    {
        // Too few values and too many are both refused; the second statement has no placeholder
        // for the 1 it is given.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass WHERE ID = ?")));
        QVERIFY_THROWS_EXCEPTION(DbError, CurrentDb().execute(QStringLiteral("DELETE FROM tblClass"), { 1 }));
        // The refused DELETE has no WHERE and would have emptied the table, so two remaining
        // classes show that it never ran.
        QCOMPARE(CurrentDb().openRecordSet(QStringLiteral("tblClass"))->RecordCount(), 2);
    }
};

// The tests run without a GUI application, as the result set needs no window. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
