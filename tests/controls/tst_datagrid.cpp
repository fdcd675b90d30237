// The grid bound to a result set: one current row shared both ways (the delete of the current
// row included), RowColChange, DblClick and KeyPress, column text, a refused edit shown, and the
// model's contract.

#include "DataGrid.h"
#include "ScriptedMessages.h"
#include "TestDatabase.h"
#include "clsCurrentDb.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Puts one record set and one grid over the same four-row table and checks that a change made
// through either shows in the other. Tests act on the record set and read the grid, or click and
// type in the grid and read AbsolutePosition(). init() builds database, record set and grid anew
// for each test, so row numbers start from 0 to 3. modelContract() leaves the grid aside and
// drives a RecordSetModel directly.
class TestDataGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataGrid> m_grid;
    // The same object the grid is given in init(), so a move made here is one the grid has to
    // follow.
    RecordSetPtr m_rs;

private slots:
    void init()
    {
        // Comes first because the record set is opened through CurrentDb(), which needs this
        // database in place.
        m_db = std::make_unique<TestDatabase>(
            QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班'), ('四班');"));
        m_rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM tblClass"));
        m_grid = std::make_unique<DataGrid>();
        m_grid->setObjectName(QStringLiteral("dg"));
        m_grid->setRecordSet(m_rs);
        // Clicks aimed through visualRect() and keyboard focus need a shown widget with a layout.
        m_grid->show();
    }
    void cleanup()
    {
        // Reverse of init(): the grid lets go of the record set before that is released, and the
        // database goes last.
        m_grid.reset();
        m_rs.reset();
        m_db.reset();
    }

    void showsEveryColumnAndTheCurrentRow()
    {
        QCOMPARE(m_grid->model()->columnCount(), 2);
        QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("班级名称"));
        QCOMPARE(m_grid->currentIndex().row(), 0);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("一班")));
        // A column past the two that exist gives nullopt, which a caller can tell from an empty
        // cell.
        QCOMPARE(m_grid->ColumnText(5), std::nullopt);

        DataGrid own;
        // With a list of field and heading pairs, the listed fields alone become columns, under
        // the given headings.
        own.setRecordSet(m_rs, { { QStringLiteral("班级名称"), QStringLiteral("班级") } });
        QCOMPARE(own.model()->columnCount(), 1);
        QCOMPARE(own.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("班级"));
    }

    void currentRowSharedBothWays()
    {
        QSignalSpy moved(m_grid.get(), &DataGrid::RowColChange);
        m_rs->MoveNext();
        QCOMPARE(m_grid->currentIndex().row(), 1);
        // The move came from the record set, yet it is announced once, like a move made in the
        // grid.
        QCOMPARE(moved.count(), 1);

        m_grid->setCurrentIndex(m_grid->model()->index(3, 1));
        QCOMPARE(m_rs->AbsolutePosition(), 3);
        QCOMPARE(m_rs->Fields(QStringLiteral("班级名称")).toString(), QStringLiteral("四班"));
        QCOMPARE(moved.count(), 2);

        // Another column of the same row is a change too, and leaves the result set alone.
        m_grid->setCurrentIndex(m_grid->model()->index(3, 0));
        QCOMPARE(moved.count(), 3);
        QCOMPARE(m_rs->AbsolutePosition(), 3);

        const QRect cell = m_grid->visualRect(m_grid->model()->index(2, 1));
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the grid.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_rs->AbsolutePosition(), 2);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
    }

    void deletingTheCurrentRow()
    {
        QSignalSpy moved(m_grid.get(), &DataGrid::RowColChange);
        m_grid->setCurrentIndex(m_grid->model()->index(1, 1));
        // Selecting row 1 has itself signalled; clearing leaves the count to the deletion.
        moved.clear();
        m_rs->Delete(); // 二班
        QCOMPARE(m_rs->AbsolutePosition(), 1);
        // The row number stays 1 while 三班 moves up into it, so the signal cannot depend on the
        // number changing.
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
        QCOMPARE(moved.count(), 1);

        // The last row: the one above becomes current in both.
        m_rs->MoveLast();
        moved.clear();
        // 一班, 三班 and 四班 remain, so this deletes position 2 and the current row falls back to 1.
        m_rs->Delete(); // 四班
        QCOMPARE(m_rs->AbsolutePosition(), 1);
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
        QCOMPARE(moved.count(), 1);

        m_rs->Delete();
        m_rs->Delete();
        QCOMPARE(m_rs->RecordCount(), 0);
        // With no rows left there is no current index, and ColumnText() gives nullopt even for an
        // existing column.
        QVERIFY(!m_grid->currentIndex().isValid());
        QCOMPARE(m_grid->ColumnText(1), std::nullopt);
        // Asked of the table itself: the deletions were written, not just dropped from the rows in
        // memory.
        QCOMPARE(CurrentDb().Scalar(QStringLiteral("SELECT COUNT(*) FROM tblClass")).toInt(), 0);
    }

    void filterAndAddKeepTheGridInStep()
    {
        m_rs->setFilter({ { QStringLiteral("班级名称"), QStringLiteral("三班") } });
        QCOMPARE(m_grid->model()->rowCount(), 1);
        // Rows are numbered within the filtered set: 三班 was row 2 and is now row 0.
        QCOMPARE(m_grid->currentIndex().row(), 0);
        m_rs->clearFilter();
        m_rs->AddNew();
        m_rs->setField(QStringLiteral("班级名称"), QStringLiteral("五班"));
        m_rs->Update();
        QCOMPARE(m_grid->model()->rowCount(), 5);
        // The new row becomes current in both; the text below proves that it is 五班.
        QCOMPARE(m_grid->currentIndex().row(), m_rs->AbsolutePosition());
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("五班")));
    }

    void keyPressAndDoubleClick()
    {
        QList<int> typed;
        // The code arrives by reference, so a handler can change it; it is recorded before being
        // set to 0.
        connect(m_grid.get(), &DataGrid::KeyPress, this, [&](int& c) {
            typed << c;
            c = 0;
        });
        m_grid->setFocus();
        QTest::keyClick(m_grid.get(), Qt::Key_Z);
        // Without Shift the key arrives as the lower-case character.
        QCOMPARE(typed, QList<int> { 'z' });
        QTest::keyClick(m_grid.get(), Qt::Key_Down); // moves, types nothing
        QCOMPARE(typed.size(), 1);
        QCOMPARE(m_rs->AbsolutePosition(), 1);

        QSignalSpy dbl(m_grid.get(), &DataGrid::DblClick);
        const QRect cell = m_grid->visualRect(m_grid->model()->index(2, 1));
        QTest::mouseDClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(dbl.count(), 1);
    }

    void rowsAreNeverMeasured()
    {
        // Fixed row heights spare the view from measuring cell contents, while columns can still
        // be dragged.
        QCOMPARE(m_grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(m_grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    void refusedEditIsShownAndTheCellKeepsItsValue()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('1001', '张三'), ('1002', '李四')"));
        DataGrid grid;
        grid.setRecordSet(
            CurrentDb().OpenRecordset(QStringLiteral("SELECT ID, 学号, 名字 FROM tblStudent ORDER BY ID")));
        grid.recordSetModel()->setEditable(QStringLiteral("学号"), true);
        ScriptedMessages messages;
        // Column 1 is 学号 by the order of the SELECT; 1002 is taken, so the unique constraint
        // refuses the write.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), QStringLiteral("1002"))); // 李四's
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY2(messages.lastPrompt().startsWith(QStringLiteral("保存修改失败：\n")),
                 qPrintable(messages.lastPrompt()));
        QVERIFY(messages.lastPrompt().contains(QLatin1String("UNIQUE")));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("1001"));
    }

    void modelContract()
    {
        RecordSetModel model;
        // Attached before the record set, so the tester watches each later reset, insertion and
        // removal, and reports a breach as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM tblClass"));
        model.setRecordSet(rs);
        rs->setFilter({ { QStringLiteral("班级名称"), QStringLiteral("二班") } });
        rs->clearFilter();
        rs->MoveFirst();
        rs->Delete();
        rs->AddNew();
        rs->setField(QStringLiteral("班级名称"), QStringLiteral("六班"));
        rs->Update();
        model.setGridColumns({ { QStringLiteral("班级名称"), QStringLiteral("班级") } });
        // Four rows, less one deleted, plus one added; choosing columns does not alter the count.
        QCOMPARE(model.rowCount(), 4);
        rs->Close();
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
