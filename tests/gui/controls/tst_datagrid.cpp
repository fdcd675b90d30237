// SPDX-License-Identifier: GPL-3.0-or-later
// The grid bound to a result set: one current row shared both ways (the delete of the current
// row included), RowColChange, DblClick and KeyPress, column text, a refused edit shown, and the
// model's contract; for the user: key columns out of view while positions stay, columns fitted
// and the user's widths remembered per login, tooltips of cut texts, sorting where allowed, the
// filter box and the row count.

#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/data/RecordEdit.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/GridColumnKeeper.h"
#include "gui/controls/GridFilterBox.h"
#include "gui/controls/GridRowCount.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with a grid in it, as the windows hold theirs: the widths are kept per window and grid.
struct Window
{
    // The frame owns the layout and the grid through Qt's parent links, so the end of a test's
    // block destroys all three. The width tests rely on this: a second Window with the same name
    // can only find a width that was stored outside the first one.
    QWidget frame;
    DataGrid* grid;
    explicit Window(const QString& name)
    {
        // Both names are set before a result set is bound. Two windows with equal names are meant
        // to share their widths, while another frame name gives separate ones even though the grid
        // is called DgCj in each.
        frame.setObjectName(name);
        auto* layout = new QVBoxLayout(&frame);
        grid = new DataGrid(&frame);
        grid->setObjectName(QStringLiteral("DgCj"));
        layout->addWidget(grid);
        frame.resize(900, 400);
        frame.show();
    }
};

} // namespace

// Each test starts from a fresh database, a four-row tblClass and a grid bound to it. Tests that
// need kept widths, header clicks or a filter box build their own Window beside m_grid and leave
// that one alone.
class TestDataGrid : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DataGrid> m_grid;
    RecordSetPtr m_rs;

private slots:
    // The order matters: the query needs the inserted rows, and the grid needs the opened result
    // set.
    void init()
    {
        // Inserted in this order, 一班 to 四班 stand at positions 0 to 3; the row numbers in the tests
        // below count on it.
        m_db = std::make_unique<TestDatabase>(
            QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班'), ('四班');"));
        m_rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass"));
        m_grid = std::make_unique<DataGrid>();
        m_grid->setObjectName(QStringLiteral("dg"));
        // The grid and the test hold the same result set, not two openings of one query. That is
        // why a move through m_rs can be seen in the grid, and the other way round.
        m_grid->setRecordSet(m_rs);
        m_grid->show();
    }
    // Taken down in the reverse order of init, so neither the grid nor the result set outlives the
    // database it reads. The session is reset because some tests log a user in, and that name must
    // not reach the next test.
    void cleanup()
    {
        m_grid.reset();
        m_rs.reset();
        m_db.reset();
        session() = Session();
    }

    // Reads the display texts in the model's present row order, so a sort shows up in the result.
    // Qt Test does not run this slot as a test, since it takes arguments and returns a value.
    static QStringList shownColumn(const DataGrid& grid, int column)
    {
        QStringList out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.model()->index(r, column).data().toString();
        return out;
    }

    void showsEveryColumnAndTheCurrentRow()
    {
        QCOMPARE(m_grid->model()->columnCount(), 2);
        QCOMPARE(m_grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("班级名称"));
        QCOMPARE(m_grid->currentIndex().row(), 0);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("一班")));
        // Column 5 does not exist in a grid of two columns. The answer is no value at all, which a
        // caller can tell from a cell that holds an empty text.
        QCOMPARE(m_grid->ColumnText(5), std::nullopt);

        DataGrid own;
        // With a list of field and caption pairs the grid shows just those fields, under those
        // captions: one column here instead of the two of the query. The result set is bound to
        // m_grid at the same time.
        own.setRecordSet(m_rs, { { QStringLiteral("班级名称"), QStringLiteral("班级") } });
        QCOMPARE(own.model()->columnCount(), 1);
        QCOMPARE(own.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("班级"));
    }

    void currentRowSharedBothWays()
    {
        QSignalSpy moved(m_grid.get(), &DataGrid::RowColChange);
        // The result set moves first and the grid follows without being told. The count of exactly
        // 1 also proves that the grid's own move is not echoed back as a second change.
        m_rs->MoveNext();
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(moved.count(), 1);

        // Now the grid leads: row 3 chosen there must become position 3 in the result set. The
        // total rises from 1 to 2, so the result set's answering move raises nothing extra.
        m_grid->setCurrentIndex(m_grid->model()->index(3, 1));
        QCOMPARE(m_rs->AbsolutePosition(), 3);
        QCOMPARE(m_rs->Fields(QStringLiteral("班级名称")).toString(), QStringLiteral("四班"));
        QCOMPARE(moved.count(), 2);

        // Another column of the same row is a change too, and leaves the result set alone.
        m_grid->setCurrentIndex(m_grid->model()->index(3, 0));
        QCOMPARE(moved.count(), 3);
        QCOMPARE(m_rs->AbsolutePosition(), 3);

        // visualRect answers in viewport coordinates, so the click has to go to the viewport and
        // not to the grid itself.
        const QRect cell = m_grid->visualRect(m_grid->model()->index(2, 1));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_rs->AbsolutePosition(), 2);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
    }

    void deletingTheCurrentRow()
    {
        QSignalSpy moved(m_grid.get(), &DataGrid::RowColChange);
        m_grid->setCurrentIndex(m_grid->model()->index(1, 1));
        // Choosing row 1 has already raised RowColChange; cleared here so that the count below
        // belongs to the delete alone.
        moved.clear();
        // With 一班, 二班, 三班, 四班 and position 1 current, 三班 slides up into position 1. The row number
        // stays the same while the record behind it changes, so code that only compared positions
        // would miss this change; one RowColChange is still required.
        RecordEdit(m_rs).remove(); // 二班
        QCOMPARE(m_rs->AbsolutePosition(), 1);
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
        QCOMPARE(moved.count(), 1);

        // The last row: the one above becomes current in both.
        m_rs->MoveLast();
        moved.clear();
        // Three rows are left and position 2 is current. Nothing follows it to slide up, so the
        // position itself drops to 1, where 三班 stands.
        RecordEdit(m_rs).remove(); // 四班
        QCOMPARE(m_rs->AbsolutePosition(), 1);
        QCOMPARE(m_grid->currentIndex().row(), 1);
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("三班")));
        QCOMPARE(moved.count(), 1);

        // The first call deletes 三班 at position 1 and leaves 一班 current; the second deletes that
        // one and empties the result set. The grid then has neither a current index nor a column
        // text.
        RecordEdit(m_rs).remove();
        RecordEdit(m_rs).remove();
        QCOMPARE(m_rs->RecordCount(), 0);
        QVERIFY(!m_grid->currentIndex().isValid());
        QCOMPARE(m_grid->ColumnText(1), std::nullopt);
        // Asked of the table itself, to show that the deletes reached the database and not only
        // the rows held in memory.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblClass")).toInt(), 0);
    }

    void filterAndAddKeepTheGridInStep()
    {
        m_rs->setFilter({ { QStringLiteral("班级名称"), QStringLiteral("三班") } });
        QCOMPARE(m_grid->model()->rowCount(), 1);
        QCOMPARE(m_grid->currentIndex().row(), 0);
        m_rs->clearFilter();
        // A new record takes three steps: addNew starts it, setField fills it, update writes it.
        // Afterwards it is the current one, and the grid's row is compared with AbsolutePosition
        // rather than with a fixed number.
        RecordEdit edit(m_rs);
        edit.addNew();
        edit.setField(QStringLiteral("班级名称"), QStringLiteral("五班"));
        edit.update();
        QCOMPARE(m_grid->model()->rowCount(), 5);
        QCOMPARE(m_grid->currentIndex().row(), m_rs->AbsolutePosition());
        QCOMPARE(m_grid->ColumnText(1), std::optional<QString>(QStringLiteral("五班")));
    }

    void keyPressAndDoubleClick()
    {
        QList<int> typed;
        // KeyPress hands over the character code by reference, which lets a handler write 0 back
        // as this one does.
        connect(m_grid.get(), &DataGrid::KeyPress, this, [&](int& c) {
            typed << c;
            c = 0;
        });
        m_grid->setFocus();
        QTest::keyClick(m_grid.get(), Qt::Key_Z);
        // A key click without Shift carries the lower-case letter, so the code is that of 'z'
        // although the key is named Key_Z.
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
        // Fixed keeps a set row height, where ResizeToContents would have the view measure the
        // contents of its rows. Interactive leaves the column widths to code and to the user's
        // dragging.
        QCOMPARE(m_grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(m_grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    }

    void refusedEditIsShownAndTheCellKeepsItsValue()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('1001', '张三'), ('1002', '李四')"));
        DataGrid grid;
        grid.setRecordSet(
            CurrentDb().openRecordSet(QStringLiteral("SELECT ID, 学号, 名字 FROM tblStudent ORDER BY ID")));
        // Editing is switched on field by field; 学号 is column 1 of this query, which is the column
        // the edit below writes to.
        grid.recordSetModel()->setEditable(QStringLiteral("学号"), true);
        ScriptedMessages messages;
        // 1002 already belongs to the second student, so the UNIQUE rule refuses the write. The
        // model reports it in three ways: setData returns false, one box shows the engine's words
        // under a fixed first line, and the cell reads 1001 again.
        QVERIFY(!grid.model()->setData(grid.model()->index(0, 1), QStringLiteral("1002"))); // 李四's
        QCOMPARE(messages.boxes().size(), 1);
        QVERIFY2(messages.lastPrompt().startsWith(QStringLiteral("保存修改失败：\n")),
                 qPrintable(messages.lastPrompt()));
        QVERIFY(messages.lastPrompt().contains(QLatin1String("UNIQUE")));
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QStringLiteral("1001"));
    }

    void keyColumnsAreOutOfViewAndPositionsStay()
    {
        m_db->exec(TestDatabase::smallSchoolSql());
        DataGrid grid;
        grid.setRecordSet(CurrentDb().openRecordSet(QStringLiteral("qryStudent")));
        const RecordSetPtr rs = grid.recordSet();
        // Key columns are hidden in the view but stay in the model, so a grid column number and
        // the field number of the result set mean the same column. A removed column would shift
        // every number after it.
        for (int c = 0; c < rs->FieldCount(); ++c)
            QCOMPARE(grid.isColumnHidden(c), DataGrid::isKeyColumn(rs->FieldName(c)));
        QVERIFY(grid.isColumnHidden(rs->FieldIndex(QStringLiteral("ClassID"))));
        QVERIFY(!grid.isColumnHidden(rs->FieldIndex(QStringLiteral("学号"))));
        // The filter panel reads the student's key and name by position: still columns 2 and 4.
        QCOMPARE(grid.ColumnText(2), std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(grid.ColumnText(4), std::optional<QString>(QStringLiteral("张三")));
        // A key the window shows as a name is in view.
        grid.recordSetModel()->setDisplayOverride(QStringLiteral("ClassID"), [](const QVariant& v) { return v; });
        // The override outlives the rebinding, and binding again is what brings ClassID into view.
        // rs is still the earlier result set; it serves to look up positions, which are equal
        // because both come from the same query. YearID has no override and stays hidden.
        grid.setRecordSet(CurrentDb().openRecordSet(QStringLiteral("qryStudent")));
        QVERIFY(!grid.isColumnHidden(rs->FieldIndex(QStringLiteral("ClassID"))));
        QVERIFY(grid.isColumnHidden(rs->FieldIndex(QStringLiteral("YearID"))));
    }

    void columnsFitAndTheUsersWidthsAreKept()
    {
        const QTemporaryDir config;
        // The folder is declared before the scope, so it is still there when the scope ends.
        // Pointing windowStateFile into it keeps the widths written by this test apart from those
        // of a real user.
        OutsideWorldScope world;
        world->windowStateFile = config.filePath(QStringLiteral("windows.ini"));
        // Written with a capital here and as admin further down. The width dragged under one
        // spelling must be found under the other, so the case of a login name does not count.
        session().CurrentUserName = QStringLiteral("Admin");
        const QString exam = QStringLiteral("2024学年上学期期中考试");
        m_db->exec(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES ('%1'), ('期中')").arg(exam));
        const auto open = [] { return CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblExamInfo")); };
        int fitted = 0;
        {
            Window w(QStringLiteral("frmExamInfo"));
            w.grid->setRecordSet(open());
            fitted = w.grid->columnWidth(1);
            // The fitted width must hold the long exam name, not only the caption or the short 期中.
            QVERIFY(fitted >= w.grid->fontMetrics().horizontalAdvance(exam));
            // Bound again (as after every save): the width stays.
            w.grid->setColumnWidth(1, fitted + 40);
            w.grid->setRecordSet(open());
            QCOMPARE(w.grid->columnWidth(1), fitted + 40);
        }
        // The program started again: the same user finds the width dragged, another the fitted one.
        session().CurrentUserName = QStringLiteral("admin");
        {
            Window w(QStringLiteral("frmExamInfo"));
            w.grid->setRecordSet(open());
            QCOMPARE(w.grid->columnWidth(1), fitted + 40);
        }
        session().CurrentUserName = QStringLiteral("bob");
        {
            Window w(QStringLiteral("frmExamInfo"));
            w.grid->setRecordSet(open());
            QCOMPARE(w.grid->columnWidth(1), fitted);
        }
        // The same grid name in another window is another grid.
        session().CurrentUserName = QStringLiteral("admin");
        Window other(QStringLiteral("frmViewExam"));
        other.grid->setRecordSet(open());
        QCOMPARE(other.grid->columnWidth(1), fitted);
    }

    // A report's own table view and model get the same columns.
    void anyTableViewKeepsItsColumns()
    {
        const QTemporaryDir config;
        OutsideWorldScope world;
        world->windowStateFile = config.filePath(QStringLiteral("windows.ini"));
        session().CurrentUserName = QStringLiteral("admin");
        const QString exam = QStringLiteral("2024学年上学期期中考试");
        // Each call builds a window, reads the width of column 0, then drags it if dragTo is above
        // 0, and destroys everything on return. The width is read before the drag, so a call
        // reports what earlier calls left behind and never its own drag.
        const auto show = [&](int* width, int dragTo) {
            QWidget window;
            window.setObjectName(QStringLiteral("frmStatistics"));
            auto* view = new QTableView(&window);
            view->setObjectName(QStringLiteral("tblStatistics"));
            auto* model = new QStandardItemModel(0, 2, view);
            view->setModel(model);
            // Attached while the model has no rows and no captions yet. The fit therefore has to
            // follow the headers and rows that arrive afterwards.
            new GridColumnKeeper(view);
            model->setHorizontalHeaderLabels({ QStringLiteral("考试"), QStringLiteral("平均分") });
            model->appendRow({ new QStandardItem(exam), new QStandardItem(QStringLiteral("85.33")) });
            // Sorted, the rows are laid out again, as after a report's table is shown.
            model->sort(1);
            *width = view->columnWidth(0);
            if (dragTo > 0)
                view->horizontalHeader()->resizeSection(0, dragTo);
        };
        int fitted = 0;
        show(&fitted, 0);
        QVERIFY(fitted >= QFontMetrics(QApplication::font()).horizontalAdvance(exam));
        int again = 0;
        // The second call still finds the fitted width and only then drags to fitted + 30; the
        // third call is the one that finds the dragged width.
        show(&again, fitted + 30);
        QCOMPARE(again, fitted);
        show(&again, 0);
        QCOMPARE(again, fitted + 30);
    }

    void aCutTextShowsWholeAsATooltip()
    {
        const QString exam = QStringLiteral("2024学年上学期期中考试");
        // Changed before the grid is bound, so that the column is fitted to the long name and the
        // first check finds nothing cut.
        m_db->exec(QStringLiteral("UPDATE tblClass SET 班级名称 = '%1' WHERE ID = 1").arg(exam));
        Window w(QStringLiteral("frmClass"));
        w.grid->setRecordSet(CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass")));
        const auto tipAt = [&](int row) {
            QToolTip::hideText();
            // A tooltip may take a moment to go after hideText. Without the wait, the tip of the
            // row before could be taken for an answer to this one.
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("(the last tooltip stayed)");
            const QPoint at = w.grid->visualRect(w.grid->model()->index(row, 1)).center();
            QHelpEvent help(QEvent::ToolTip, at, w.grid->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(w.grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(0), QString()); // fitted: nothing is cut
        // 40 pixels cut the long name in row 0 but leave room for the two characters of 二班 in row
        // 1, so one width tests both outcomes.
        w.grid->setColumnWidth(1, 40);
        QCOMPARE(tipAt(0), exam);
        QCOMPARE(tipAt(1), QString()); // 二班 fits
        QToolTip::hideText();
    }

    void headerClicksSortOnlyWhereAllowed()
    {
        m_db->exec(QStringLiteral("INSERT INTO tblStudent (学号, 名字) VALUES ('1001', '张三'), ('1002', '李四'), "
                                  "('1003', '王五')"));
        Window w(QStringLiteral("frmFind"));
        w.grid->setRecordSet(CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID")));
        const int name = 2;
        const auto clickHeader = [&] {
            QHeaderView* header = w.grid->horizontalHeader();
            // The click goes to the middle of the section, because near a section's edge a header
            // takes the mouse for a resize.
            const int x = header->sectionViewportPosition(name) + header->sectionSize(name) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        clickHeader();
        // Sorting is off until setSortable is called, so this click leaves the rows in ID order.
        QCOMPARE(shownColumn(*w.grid, name), (QStringList { "张三", "李四", "王五" }));

        w.grid->setSortable(true);
        w.grid->recordSet()->setAbsolutePosition(2); // 王五
        clickHeader();
        // Ascending order follows the pinyin: Li, Wang, Zhang. By code point 张 (U+5F20) would come
        // before 李 (U+674E), so a plain string comparison would give another order.
        QCOMPARE(shownColumn(*w.grid, name), (QStringList { "李四", "王五", "张三" }));
        QCOMPARE(w.grid->horizontalHeader()->sortIndicatorSection(), name);
        // The same student stays current, in the grid and in the result set.
        QCOMPARE(w.grid->ColumnText(name), std::optional<QString>(QStringLiteral("王五")));
        QCOMPARE(w.grid->currentIndex().row(), 1);
        // A second click on the same section turns the order round; 王五 is in the middle either
        // way.
        clickHeader();
        QCOMPARE(shownColumn(*w.grid, name), (QStringList { "张三", "王五", "李四" }));
        QCOMPARE(w.grid->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void filterBoxNarrowsAtOnceAndCounts()
    {
        m_db->exec(TestDatabase::smallSchoolSql());
        Window w(QStringLiteral("frmExam"));
        auto* box = new GridFilterBox(w.grid, QStringLiteral("名字、班级"), &w.frame);
        QCOMPARE(box->count()->text(), QString()); // no rows yet, none counted
        w.grid->setRecordSet(CurrentDb().openRecordSet(QStringLiteral("qryExam")));
        QCOMPARE(box->count()->text(), QStringLiteral("共 11 条"));
        // Texts only: the names, grades, classes, exams and subjects; not a key, not a mark.
        const RecordSetPtr rs = w.grid->recordSet();
        QVector<int> texts;
        for (const char* f : { "名字", "年级名称", "班级名称", "考试名称", "科目" })
            texts << rs->FieldIndex(QString::fromUtf8(f));
        // The lists are compared element by element, so the field names above have to stand in the
        // order in which filterColumns returns them.
        QCOMPARE(w.grid->filterColumns(), texts);

        // Typed one character after the other (input methods insert Chinese text this way).
        box->edit()->insert(QStringLiteral("李"));
        QCOMPARE(w.grid->shownRows(), 3);
        QCOMPARE(box->count()->text(), QStringLiteral("筛选出 3 条，共 11 条"));
        box->edit()->insert(QStringLiteral("四"));
        QCOMPARE(w.grid->shownRows(), 3);
        box->edit()->setText(QStringLiteral("期末"));
        QCOMPARE(w.grid->shownRows(), 3);
        // The rows are searched in the text columns alone, so a number typed like a mark finds
        // nothing.
        box->edit()->setText(QStringLiteral("85"));
        QCOMPARE(w.grid->shownRows(), 0);
        // The rows read again after a save are narrowed the same way.
        box->edit()->setText(QStringLiteral("数学"));
        // A new result set under a filter text that is still in the box: the grid must apply the
        // text to the new rows by itself, and the count must name both the 3 shown and the 11
        // read.
        w.grid->setRecordSet(CurrentDb().openRecordSet(QStringLiteral("qryExam")));
        QCOMPARE(w.grid->shownRows(), 3);
        QCOMPARE(box->count()->text(), QStringLiteral("筛选出 3 条，共 11 条"));
        QTest::keyClick(box->edit(), Qt::Key_Escape);
        QCOMPARE(box->edit()->text(), QString());
        QCOMPARE(w.grid->shownRows(), 11);
        QCOMPARE(box->count()->text(), QStringLiteral("共 11 条"));
    }

    void modelContract()
    {
        RecordSetModel model;
        // The tester listens to the model's signals and checks after each change that rows,
        // columns and indexes agree with them; a breach fails the test. The steps below exist to
        // send it a binding, a filter, a delete, an insert and a change of columns.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblClass"));
        model.setRecordSet(rs);
        rs->setFilter({ { QStringLiteral("班级名称"), QStringLiteral("二班") } });
        rs->clearFilter();
        rs->MoveFirst();
        RecordEdit(rs).remove();
        RecordEdit edit(rs);
        edit.addNew();
        edit.setField(QStringLiteral("班级名称"), QStringLiteral("六班"));
        edit.update();
        model.setGridColumns({ { QStringLiteral("班级名称"), QStringLiteral("班级") } });
        // Four rows, less the deleted first one, plus 六班 makes four again.
        QCOMPARE(model.rowCount(), 4);
        rs->Close();
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
