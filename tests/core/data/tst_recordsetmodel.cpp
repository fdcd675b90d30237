// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/data/RecordEdit.h"
#include "core/data/RecordSetModel.h"
#include "tests/support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <QTest>

#include <memory>

// Checks that a RecordSetModel shows a result set as a table and writes edited cells back to the
// database. The tests give the model a RecordSet, change that set directly or through setData(),
// and compare what the cells show with what is stored. Shown text and stored value are kept apart:
// masks, key names and rounding touch only the display, while a write transform changes what is
// saved. A fresh school database surrounds each test, since the result sets come from the shared
// CurrentDb() connection.
class TestRecordSetModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql()); }
    void cleanup() { m_db.reset(); }

    void followsTheResultSet()
    {
        RecordSetModel model;
        // The tester watches the model's signals and reports a breach of Qt's model rules as a
        // test failure. It is attached before the result set is given, so that change is checked
        // as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        model.setRecordSet(rs);
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.columnCount(), 12);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("学号"));
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("张三"));
        // Dates are shown as year, month, day, and a null date as an empty text.
        QCOMPARE(model.index(0, 9).data().toString(), QStringLiteral("2011-03-04"));
        QCOMPARE(model.index(2, 9).data().toString(), QString()); // null birth date

        rs->setAbsolutePosition(1);
        // The row is deleted through the result set, not the model; the model has to follow, and
        // 王五 moves up into row 1.
        RecordEdit(rs).remove();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("王五"));

        RecordEdit edit(rs);
        edit.addNew();
        edit.setField(QStringLiteral("学号"), QStringLiteral("3001"));
        edit.setField(QStringLiteral("年龄"), 12.5);
        edit.update();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.index(4, 1).data().toString(), QStringLiteral("3001"));
        // A single decimal is shown as it is and not padded to two.
        QCOMPARE(model.index(4, 4).data().toString(), QStringLiteral("12.5"));

        // Only 赵六 matches, because the row just added was given no class.
        rs->setFilter({ { QStringLiteral("ClassID"), 2 } });
        QCOMPARE(model.rowCount(), 1);
        // Closing the result empties the model, so no view goes on showing rows that can no longer
        // be read.
        rs->Close();
        QCOMPARE(model.rowCount(), 0);
    }

    void gridColumnsAndMaskedEditableCells()
    {
        m_db->exec(QStringLiteral(
            "INSERT INTO tblUser (UserID, UserName, PassWord, UserLevel) VALUES (1, 'admin', 'secret', 1)"));
        RecordSetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecordSet(CurrentDb().openRecordSet(QStringLiteral("Select * from tblUser")));
        // From here on column numbers count the grid's columns and not the fields of the table:
        // column 1 is PassWord.
        model.setGridColumns({ { QStringLiteral("UserName"), QStringLiteral("用户名") },
                               { QStringLiteral("PassWord"), QStringLiteral("密码") },
                               { QStringLiteral("UserLevel"), QStringLiteral("用户级别") } });
        // The override is given the name in another case than the column and still applies to it.
        model.setDisplayOverride(QStringLiteral("password"), [](const QVariant&) { return QStringLiteral("******"); });
        // The transform runs on the entered value just before it is stored, so typing new saves
        // new#.
        model.setWriteTransform(QStringLiteral("PassWord"),
                                [](const QVariant& v) { return QVariant(v.toString() + "#"); });
        model.setEditable(QStringLiteral("PassWord"), true);
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("用户级别"));
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("******"));
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
        // A column not made editable refuses the write itself, not only through its flags; the
        // stored name is checked at the end.
        QVERIFY(!model.setData(model.index(0, 0), QStringLiteral("root")));
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("new")));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT PassWord FROM tblUser")).toString(),
                 QStringLiteral("new#"));
        // The mask also covers the value just written.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("******"));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT UserName FROM tblUser")).toString(),
                 QStringLiteral("admin"));
    }

    // A fraction shows two decimals at most; editing and the result set keep the value itself.
    void fractionsShowTwoDecimals()
    {
        RecordSetModel model;
        auto rs = CurrentDb().openRecordSet(QStringLiteral(
            "SELECT 名字, AVG(Mark) AS 平均分, COUNT(*) AS 人数 FROM qryExam GROUP BY 名字 ORDER BY 名字"));
        model.setRecordSet(rs);
        // Confirms that row 0 belongs to 张三, whose marks the figures below are worked out from.
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("张三"));
        // 张三: 90, 60, 88.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("79.33"));
        // The marks add up to 238, and 238 / 3 is 79.333..., shown as 79.33. The edit role gives
        // the unrounded value, so opening an editor does not cut the number.
        QCOMPARE(model.index(0, 1).data(Qt::EditRole).toDouble(), 238.0 / 3);
        // A whole number is shown without decimals.
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("3"));
        QCOMPARE(rs->Fields(QStringLiteral("平均分")).toDouble(), 238.0 / 3);
    }

    void headingsOfFieldsShownUnderAnotherName()
    {
        RecordSetModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecordSet(CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID")));
        // The class key is shown as a name: the student in row 3 has class 2 and reads 二班.
        model.setDisplayOverride(QStringLiteral("ClassID"),
                                 [](const QVariant& v) { return QVariant(v.toInt() == 1 ? "一班" : "二班"); });
        model.setHeading(QStringLiteral("classid"), QStringLiteral("班级"));
        const int classColumn = 10;
        QCOMPARE(model.headerData(classColumn, Qt::Horizontal).toString(), QStringLiteral("班级"));
        QCOMPARE(model.index(3, classColumn).data().toString(), QStringLiteral("二班"));
        // The display function can be fetched by field name in any case and called with a key; a
        // name without an override gives an empty function, which tests as false.
        QCOMPARE(model.displayTextOf(QStringLiteral("CLASSID"))(1), QStringLiteral("一班"));
        QVERIFY(!model.displayTextOf(QStringLiteral("YearID")));
    }

    void failedCellWriteIsReportedAndKept()
    {
        RecordSetModel model;
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        model.setRecordSet(rs);
        // Fields are read-only until made editable, so without this line setData() would fail for
        // another reason than the one tested.
        model.setEditable(QStringLiteral("学号"), true);
        QList<DbError> failed;
        connect(&model, &RecordSetModel::writeFailed, this, [&](const DbError& e) { failed << e; });
        // The refusal shows twice: setData() returns false for the view, and writeFailed carries
        // the database error for the user.
        QVERIFY(!model.setData(model.index(0, 1), QStringLiteral("1002"))); // taken by 李四
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).kind(), DbError::Kind::Constraint);
        QVERIFY2(failed.at(0).message().contains(QStringLiteral("学号")), qPrintable(failed.at(0).message()));
        // The cell goes back to the stored number instead of keeping the refused one.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("1001"));
        // Nothing of the refused write is left pending: the next one is written.
        QVERIFY(model.setData(model.index(0, 1), QStringLiteral("1009")));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT 学号 FROM tblStudent WHERE 名字 = '张三'")).toString(),
                 QStringLiteral("1009"));
    }
};

QTEST_GUILESS_MAIN(TestRecordSetModel)
#include "tst_recordsetmodel.moc"
