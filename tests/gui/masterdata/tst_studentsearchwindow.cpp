// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Messages.h"
#include "gui/controls/TextField.h"
#include "gui/masterdata/StudentRecordsWindow.h"
#include "gui/masterdata/StudentSearchWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <memory>

// Drives a student search window inside an MDI host, over a small database of nine students, and
// checks what the grid lists, which searches are refused and which student is passed on. A test
// opens the window, sets class, option and text, clicks a button by its object name and reads the
// listed student numbers back. The session is global, so init resets it with the database and the
// host, and a test that needs another user level sets it before opening the window. A chosen
// student travels as the host's opening item for "frmStudent", which the records window uses up
// when it opens.
class TestFrmFind : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db, so that if cleanup has not run the members are still destroyed in
    // reverse order: the host first, then the database.
    std::unique_ptr<MdiHost> m_host;

    StudentSearchWindow* open() { return m_host->open(new StudentSearchWindow); }
    static DataGrid* grid(QWidget* w) { return RequiredChild<DataGrid>(w, QStringLiteral("dg")); }
    static TextField* searchText(QWidget* w) { return RequiredChild<TextField>(w, QStringLiteral("UsrText1")); }
    static QComboBox* classes(QWidget* w) { return RequiredChild<QComboBox>(w, QStringLiteral("ComClass")); }
    static void click(QWidget* w, const char* button)
    {
        RequiredChild<QPushButton>(w, QString::fromLatin1(button))->click();
    }
    // The option number is part of the radio button's object name: choose(w, 2) checks "OptOp(2)".
    // Option 0 searches by number, 1 by name and 2 by age.
    static void choose(QWidget* w, int option)
    {
        RequiredChild<QRadioButton>(w, QStringLiteral("OptOp(%1)").arg(option))->setChecked(true);
    }
    // The student numbers the grid lists, in its order.
    static QStringList numbers(QWidget* w)
    {
        QStringList out;
        // A grid without a record set and one with no rows both give an empty list, because the
        // loop condition tests rs before it counts. Column 1 of the record set holds the student
        // number.
        const RecordSetPtr rs = grid(w)->recordSet();
        for (int i = 0; rs && i < rs->RecordCount(); ++i)
            out << rs->textAt(i, 1);
        return out;
    }
    // The number the records window is to show when it next opens.
    QVariant handedOver() const { return m_host->host().openingItem(QStringLiteral("frmStudent")); }
    // Option and text have to be in place before the click, which starts the search at once. The
    // class box is left alone, so a test that wants one class sets it before calling this.
    void find(QWidget* w, int option, const QString& text)
    {
        choose(w, option);
        searchText(w)->setText(text);
        click(w, "cmdFind");
    }

private slots:
    void init()
    {
        // The added rows give the searches something to tell apart: "12" also lies inside 120 and
        // 312, two names share 一二, two students are 15 but in different classes, and 2x3 has a
        // letter where a typed _ must match.
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql() + QStringLiteral(R"SQL(
INSERT INTO tblStudent (学号, 名字, 年龄, ClassID, YearID) VALUES
  ('12', '周十二', 15, 2, 1), ('120', '吴一二零', 15, 1, 1), ('312', '郑三一二', 16, 2, 2),
  ('2x3', '张三三', 14, 1, 1);
)SQL"));
        session() = Session {};
        session().CurrentUserName = QStringLiteral("user");
        session().CurrentUserLevel = QStringLiteral("3");
        m_host = std::make_unique<MdiHost>();
        // Qt gives keyboard focus only to an active window. Without this wait focusWidget() could
        // be null, and refusedSearchesKeepTheList would fail although the search window had set
        // the focus.
        m_host->area().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m_host->area()));
        // A double click asks the host for this name, so it must be registered before any test
        // hands a student over; the factory makes a new records window for each opening.
        m_host->registerWindow(QStringLiteral("frmStudent"), [] { return new StudentRecordsWindow; });
    }
    void cleanup()
    {
        // The order matters: the host and its windows go while the database they read from still
        // exists.
        m_host.reset();
        m_db.reset();
    }

    void everyUserSeesAllStudents()
    {
        ScriptedMessages boxes;
        StudentSearchWindow* w = open(); // an ordinary user: no permission check here
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("学生信息查找")));
        QCOMPARE(classes(w)->currentText(), QStringLiteral("全部班级"));
        // The entry for all classes and the two classes of the small school.
        QCOMPARE(classes(w)->count(), 3);
        QCOMPARE(classes(w)->itemText(0), QStringLiteral("全部班级"));
        QVERIFY(RequiredChild<QRadioButton>(w, QStringLiteral("OptOp(0)"))->isChecked());
        QCOMPARE(grid(w)->toolTip(), QStringLiteral("双击显示学生对应信息"));
        QCOMPARE(grid(w)->model()->columnCount(), 12);
        // The list is not sorted by number: 12 comes after 2001, because the rows added by init
        // follow the five of the small school in the order they were inserted.
        QCOMPARE(numbers(w), (QStringList { "1001", "1002", "1003", "1004", "2001", "12", "120", "312", "2x3" }));
        QVERIFY(boxes.boxes().isEmpty());
        // Listing places the grid on its first row, which hands nobody over.
        QCOMPARE(handedOver(), QVariant());
        click(w, "cmdAll");
        QCOMPARE(handedOver(), QVariant());
    }

    void searches_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("number contains") << 0 << "全部班级"
                                         << "12" << QStringList { "12", "120", "312" };
        // Typed wildcards keep their LIKE meaning inside the "contains" search. 1%1 needs two 1s
        // with anything between them, which only 1001 has; 120 and 312 have a single 1.
        QTest::newRow("number, typed % matches anything") << 0 << "全部班级"
                                                          << "1%1" << QStringList { "1001" };
        QTest::newRow("number, typed _ is one character") << 0 << "全部班级"
                                                          << "2_3" << QStringList { "2x3" };
        QTest::newRow("number in a class") << 0 << "二班"
                                           << "12" << QStringList { "12", "312" };
        // No class is called 九班, so the result is the same three students as in the first row, not
        // an empty list.
        QTest::newRow("unknown class: no class condition") << 0 << "九班"
                                                           << "12" << QStringList { "12", "120", "312" };
        QTest::newRow("a whole name, and the names it is part of") << 1 << "全部班级"
                                                                   << "张三" << QStringList { "1001", "2x3" };
        QTest::newRow("part of a name") << 1 << "全部班级"
                                        << "一二" << QStringList { "120", "312" };
        // The names of 1001 and 2x3 contain 三 too, but those students are not in 二班, so this row
        // fails if the class condition is dropped.
        QTest::newRow("part of a name in a class") << 1 << "二班"
                                                   << "三" << QStringList { "312" };
        QTest::newRow("age") << 2 << "全部班级"
                             << "15" << QStringList { "12", "120" };
        QTest::newRow("age in a class") << 2 << "一班"
                                        << "15" << QStringList { "120" };
    }

    void searches()
    {
        QFETCH(int, option);
        QFETCH(QString, className);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        ScriptedMessages boxes;
        StudentSearchWindow* w = open();
        // The class is typed rather than picked, which lets a row use a name the list does not
        // hold, such as 九班.
        classes(w)->setEditText(className);
        find(w, option, text);
        QCOMPARE(numbers(w), found);
        QVERIFY(boxes.boxes().isEmpty());
    }

    void refusedSearchesKeepTheList_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty text") << 0 << ""
                                    << "必填项,不允许为空!";
        QTest::newRow("age that is no number") << 2 << "十五"
                                               << "您输入的年龄不是数字,请确认";
        // A pattern this long made the engine give up: it never gets there. (A line edit keeps
        // 32,767 characters of it.)
        QTest::newRow("number text of 100,000 characters")
            << 0 << QString(100000, u'1') << "查找的内容最多 50 个字符，您输入了 32767 个，请改短一些。";
        // With a limit of 50, 51 characters is the shortest text refused for its length. The
        // characters are Chinese, so the count goes by characters and not by bytes.
        QTest::newRow("name of 51 characters")
            << 1 << QString(51, u'张') << "查找的内容最多 50 个字符，您输入了 51 个，请改短一些。";
    }

    void refusedSearchesKeepTheList()
    {
        QFETCH(int, option);
        QFETCH(QString, text);
        QFETCH(QString, message);
        ScriptedMessages boxes;
        StudentSearchWindow* w = open();
        // The list is narrowed to 二班 first. Three rows can be told from an emptied grid as well as
        // from a reload of all nine.
        classes(w)->setEditText(QStringLiteral("二班"));
        click(w, "isButton1");
        // The comparison further down is of the record set pointers, so a refused search that
        // filled the grid again with the same rows would fail as well.
        const RecordSetPtr before = grid(w)->recordSet();
        find(w, option, text);
        QCOMPARE(boxes.prompts(), QStringList { message });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QCOMPARE(grid(w)->recordSet(), before);
        QCOMPARE(numbers(w), (QStringList { "1004", "12", "312" }));
        // The focus may sit on the field itself or on a widget inside it, so both count as the
        // cursor being back in the search text.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && (focus == searchText(w) || searchText(w)->isAncestorOf(focus)));
    }

    void filterAndAllIgnoreTheSearchText()
    {
        StudentSearchWindow* w = open();
        // No student number contains 999, so if the class filter took the text into account the
        // grid would come out empty.
        searchText(w)->setText(QStringLiteral("999"));
        classes(w)->setEditText(QStringLiteral("二班"));
        click(w, "isButton1");
        QCOMPARE(numbers(w), (QStringList { "1004", "12", "312" }));
        classes(w)->setEditText(QStringLiteral("全部班级"));
        click(w, "isButton1");
        QCOMPARE(numbers(w).size(), 9);

        find(w, 1, QStringLiteral("张三"));
        classes(w)->setEditText(QStringLiteral("一班"));
        // The class is added behind the window's back. The class box can reach four entries only
        // if cmdAll reads the classes again, while the search text and the chosen option stay as
        // they were.
        m_db->exec(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('三班')"));
        click(w, "cmdAll");
        QCOMPARE(numbers(w).size(), 9);
        QCOMPARE(classes(w)->currentText(), QStringLiteral("全部班级"));
        QCOMPARE(classes(w)->count(), 4);
        QCOMPARE(searchText(w)->Text(), QStringLiteral("张三"));
        QVERIFY(RequiredChild<QRadioButton>(w, QStringLiteral("OptOp(1)"))->isChecked());
    }

    void doubleClickOpensTheStudentAlone()
    {
        session().CurrentUserLevel = QStringLiteral("2");
        StudentSearchWindow* w = open();
        find(w, 0, QStringLiteral("12"));
        // The search for "12" lists 12, 120 and 312, so row 1 is 120. Making it the current row is
        // enough to hand it over, before any double click.
        grid(w)->setCurrentIndex(grid(w)->model()->index(1, 1)); // 120
        QCOMPARE(handedOver(), QStringLiteral("120"));
        // The double click also copies the number into the search text, and the records window
        // takes the opening item, so handedOver() is empty again afterwards.
        emit grid(w)->DblClick();
        QCOMPARE(m_host->asked(), QStringList { QStringLiteral("frmStudent") });
        QCOMPARE(searchText(w)->Text(), QStringLiteral("120"));
        auto* student = qobject_cast<StudentRecordsWindow*>(m_host->find(QStringLiteral("frmStudent")));
        QVERIFY(student);
        QCOMPARE(student->recordSet()->RecordCount(), 1);
        QCOMPARE(student->recordSet()->Fields(QStringLiteral("名字")).toString(), QStringLiteral("吴一二零"));
        QCOMPARE(handedOver(), QVariant());

        // Open already: brought to the front, showing the student double-clicked now.
        m_host->activate(w);
        // This time a real mouse event is sent, and to column 2, so the number must come from the
        // row and not from the cell that was hit. The list still has its three rows, though the
        // search text now reads 120.
        const QRect cell = grid(w)->visualRect(grid(w)->model()->index(2, 2)); // 312
        QTest::mouseDClick(grid(w)->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(student->recordSet()->RecordCount(), 1);
        QCOMPARE(student->recordSet()->Fields(QStringLiteral("名字")).toString(), QStringLiteral("郑三一二"));
        QCOMPARE(RequiredChild<TextField>(student, QStringLiteral("UsrText5"))->Text(), QStringLiteral("郑三一二"));
        QCOMPARE(m_host->find(QStringLiteral("frmStudent")), student);

        // Moving through the list alone also leaves the number for the next opening.
        student->CloseWindow();
        // The window does not have to be gone as soon as CloseWindow returns, so the test polls
        // the host. The old student pointer must not be used after this; it is looked up again
        // below.
        QTRY_VERIFY(!m_host->find(QStringLiteral("frmStudent")));
        m_host->activate(w);
        grid(w)->setCurrentIndex(grid(w)->model()->index(0, 1)); // 12
        m_host->host().showChild(QStringLiteral("frmStudent"));
        student = qobject_cast<StudentRecordsWindow*>(m_host->find(QStringLiteral("frmStudent")));
        QCOMPARE(student->recordSet()->RecordCount(), 1);
        QCOMPARE(student->recordSet()->Fields(QStringLiteral("学号")).toString(), QStringLiteral("12"));
        student->CloseWindow();
        QTRY_VERIFY(!m_host->find(QStringLiteral("frmStudent")));
        // The number 12 was used up by the opening before, so this one has nothing to narrow it
        // and shows all nine students.
        m_host->host().showChild(QStringLiteral("frmStudent"));
        student = qobject_cast<StudentRecordsWindow*>(m_host->find(QStringLiteral("frmStudent")));
        QCOMPARE(student->recordSet()->RecordCount(), 9);
    }

    void doubleClickOnAnEmptyGridSkipsTheHandOver()
    {
        session().CurrentUserLevel = QStringLiteral("1");
        StudentSearchWindow* w = open();
        find(w, 1, QStringLiteral("没有这个人"));
        QCOMPARE(numbers(w), QStringList {});
        // Clears whatever an earlier listing may have left, so that a number found after the
        // double click could only come from it. The text staying as typed shows that no student
        // was taken, yet the records window is still asked for.
        m_host->host().setOpeningItem(QStringLiteral("frmStudent"), {});
        emit grid(w)->DblClick();
        QCOMPARE(searchText(w)->Text(), QStringLiteral("没有这个人"));
        QCOMPARE(handedOver(), QVariant());
        QCOMPARE(m_host->asked(), QStringList { QStringLiteral("frmStudent") });
    }
};

// For a test with a _data slot, init and cleanup run around every row, so each search starts with
// a fresh database and window.
QTEST_MAIN(TestFrmFind)
#include "tst_studentsearchwindow.moc"
