// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RecordToolbar.h"
#include "gui/controls/TextField.h"
#include "gui/masterdata/NameListWindow.h"
#include "gui/masterdata/StudentRecordsWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ZipMember.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// Works the student form as a user would, by filling inputs, pressing toolbar buttons and moving
// in the grid, and compares the inputs, the grid, the message boxes and the rows of tblStudent.
// The current grid row is copied into the inputs; a save writes the inputs back, either as a new
// row or over the one being edited. The toolbar state tells which: 0 browsing, 1 adding, 2
// editing. init() sets up five students anew for each test, and changes made by "another computer"
// are plays on the same database behind the open window.
class TestFrmStudent : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Members are destroyed in reverse order, so the windows go before the database they read
    // from.
    std::unique_ptr<MdiHost> m_host;

    // Null means that the opening was refused. No test deletes the window itself; it goes with the
    // host or through CloseWindow().
    StudentRecordsWindow* open() { return m_host->open(new StudentRecordsWindow); }
    static TextField* text(QWidget* w, const char* name)
    {
        return RequiredChild<TextField>(w, QString::fromLatin1(name));
    }
    static QComboBox* combo(QWidget* w, const char* name)
    {
        return RequiredChild<QComboBox>(w, QString::fromLatin1(name));
    }
    // The grade is a LookupCombo, set and read with setText() and Text(), so it has its own
    // accessor and its own branch in refusedSavesWriteNothing().
    static LookupCombo* grade(QWidget* w) { return RequiredChild<LookupCombo>(w, QStringLiteral("ComYear")); }
    static QDateEdit* birth(QWidget* w) { return RequiredChild<QDateEdit>(w, QStringLiteral("DTPicker1")); }
    static DataGrid* grid(QWidget* w) { return RequiredChild<DataGrid>(w, QStringLiteral("dg")); }
    static RecordToolbar* bar(QWidget* w) { return RequiredChild<RecordToolbar>(w, QStringLiteral("usrBar1")); }
    // Finds the button inside the toolbar and runs its slots before returning. Any message box has
    // to be scripted beforehand, because it comes up during this call.
    static void press(QWidget* w, const char* button)
    {
        RequiredChild<QPushButton>(bar(w), QString::fromLatin1(button))->click();
    }
    // The focus may sit on a widget inside the input, such as the line edit of a TextField, so a
    // focused descendant counts too. Without an active window there is no focus widget and the
    // result is false.
    static bool hasFocus(QWidget* w)
    {
        QWidget* f = QApplication::focusWidget();
        return f && (f == w || w->isAncestorOf(f));
    }
    static int students() { return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent")).toInt(); }
    // The column name is put into the text because it cannot be bound; the number is bound. A null
    // result stands for a missing row as well as for an empty column, so tests that want to prove
    // a row gone ask for its ID.
    static QVariant stored(const QString& number, const QString& column)
    {
        return CurrentDb().queryValue(QStringLiteral("SELECT %1 FROM tblStudent WHERE 学号 = ?").arg(column),
                                      { number });
    }
    // Every required input filled for a new student of 初二 二班.
    static void fillNewStudent(QWidget* w, const QString& number)
    {
        text(w, "UsrText1")->setText(number);
        text(w, "UsrText5")->setText(QStringLiteral("孙八"));
        combo(w, "usrCombo4")->setEditText(QStringLiteral("女"));
        text(w, "UsrText2")->setText(QStringLiteral("12"));
        text(w, "UsrText3")->setText(QStringLiteral("13900001111"));
        text(w, "UsrText10")->setText(QStringLiteral("南京路8号"));
        text(w, "UsrText7")->setText(QStringLiteral("回"));
        text(w, "UsrText4")->setText(QStringLiteral("安徽"));
        birth(w)->setDate(QDate(2012, 9, 1));
        // Class and grade are entered by name; the save has to turn them into keys. Here 二班
        // becomes ClassID 2 and 初二 becomes YearID 2.
        combo(w, "ComClass")->setEditText(QStringLiteral("二班"));
        grade(w)->setText(QStringLiteral("初二"));
    }

private slots:
    // The added columns are derived from the row's ID, which makes them easy to foretell: ID 1
    // gets the telephone 13900001 and the address 北京路1号.
    void init()
    {
        // Every column filled for the first four students; 王五 has no date of birth.
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql() + QStringLiteral(R"SQL(
UPDATE tblStudent SET 联系电话 = '1390000' || ID, 家庭地址 = '北京路' || ID || '号', 民族 = '汉', 籍贯 = '江苏';
)SQL"));
        // The session is shared by all tests in the process, so it is replaced as a whole before
        // the two needed fields are set.
        session() = Session {};
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("1");
        m_host = std::make_unique<MdiHost>();
        m_host->area().activateWindow();
        // The tests on keyboard focus work only in an active window. If it does not become active,
        // this check fails and Qt Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowActive(&m_host->area()));
    }
    // Windows first, then the database, so that nothing is still showing records when the
    // connection goes.
    void cleanup()
    {
        m_host.reset();
        m_db.reset();
    }

    // The level is lowered after init() and before open(), because the refusal happens during the
    // opening.
    void ordinaryUserIsRefused()
    {
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        QVERIFY(!open());
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("权限不足,无法完成此动作!") });
    }

    void showsAllStudentsAndCopiesTheCurrentRow()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("学生信息录入")));
        QCOMPARE(RequiredChild<QGroupBox>(w, QStringLiteral("frabaseInfo"))->title(), QStringLiteral("基本信息"));
        QCOMPARE(RequiredChild<QGroupBox>(w, QStringLiteral("fracomInfo"))->title(), QStringLiteral("其  它"));
        QCOMPARE(RequiredChild<QPushButton>(w, QStringLiteral("isButton2"))->text(), QStringLiteral("打印明细"));
        QVERIFY(text(w, "UsrText1")->isNumber() && text(w, "UsrText2")->isNumber() && text(w, "UsrText3")->isNumber());
        QVERIFY(!text(w, "UsrText5")->isNumber());
        QCOMPARE(grade(w)->list(), NameListService::List::Year);
        QCOMPARE(combo(w, "usrCombo4")->count(), 2);

        QCOMPARE(grid(w)->model()->rowCount(), 5);
        // The model counts hidden columns too; the ID is one of them, as
        // gridShowsNamesFiltersAndSorts() checks.
        QCOMPARE(grid(w)->model()->columnCount(), 12);
        // Nothing has been picked yet: opening the window alone makes the first row current and
        // copies it into the inputs.
        QCOMPARE(text(w, "UsrText1")->Text(), QStringLiteral("1001"));
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("张三"));
        QCOMPARE(text(w, "UsrText2")->Text(), QStringLiteral("13"));
        QCOMPARE(text(w, "UsrText10")->Text(), QStringLiteral("北京路1号"));
        QCOMPARE(combo(w, "usrCombo4")->currentText(), QStringLiteral("男"));
        QCOMPARE(birth(w)->date(), QDate(2011, 3, 4));
        QCOMPARE(combo(w, "ComClass")->currentText(), QStringLiteral("一班"));
        QCOMPARE(combo(w, "ComClass")->count(), 2);
        QCOMPARE(grade(w)->Text(), QStringLiteral("初一"));

        // Moving in the grid copies that row; a student without a date of birth shows none.
        grid(w)->setCurrentIndex(grid(w)->model()->index(2, 1));
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("王五"));
        // A QDateEdit has no null date, so a missing one can only be told by its text. The text is
        // trimmed because blanks may stand in for it.
        QCOMPARE(birth(w)->text().trimmed(), QString());
        grid(w)->setCurrentIndex(grid(w)->model()->index(4, 1));
        QCOMPARE(grade(w)->Text(), QStringLiteral("初二"));
        QVERIFY(boxes.boxes().isEmpty());
    }

    // The number handed over limits the grid to that student. It is used up by the opening, so the
    // next window of the same form shows all five again.
    void handedOverNumberShowsThatStudentOnce()
    {
        m_host->host().setOpeningItem(QStringLiteral("frmStudent"), QStringLiteral("1003"));
        StudentRecordsWindow* w = open();
        QCOMPARE(grid(w)->model()->rowCount(), 1);
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("王五"));
        QCOMPARE(m_host->host().openingItem(QStringLiteral("frmStudent")), QVariant());
        w->CloseWindow();
        // Runs the event loop until the closed window has left the area, so that the second
        // opening starts from an empty one.
        QTRY_VERIFY(m_host->area().subWindowList().isEmpty());
        w = open();
        QCOMPARE(grid(w)->model()->rowCount(), 5);
    }

    void addsANewStudentAtTheEnd()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        // The current row, 张三, is in 初一. Choosing 初二 makes sure that the text found after
        // IsBAddNew is the one that stood in the box and not the grade of the row.
        grade(w)->setText(QStringLiteral("初二"));
        press(w, "IsBAddNew");
        QVERIFY(w->isAddingRecord());
        // ClearData: empty inputs, no date of birth, the grade keeps its text.
        QCOMPARE(text(w, "UsrText1")->Text(), QString());
        QCOMPARE(combo(w, "usrCombo4")->currentText(), QString());
        QCOMPARE(combo(w, "ComClass")->currentText(), QString());
        QCOMPARE(birth(w)->text().trimmed(), QString());
        QCOMPARE(grade(w)->Text(), QStringLiteral("初二"));
        // The grid stays usable during an addition; it is locked only while a row is being edited.
        QVERIFY(grid(w)->isEnabled());

        fillNewStudent(w, QStringLiteral("3001"));
        press(w, "IsBSave");
        // Joins the prompts into the failure text, so that an unexpected refusal says at once what
        // the form complained about.
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.prompts().join(u'|')));
        QCOMPARE(bar(w)->CurrentSate(), 0);
        QVERIFY(!w->isAddingRecord());
        QCOMPARE(students(), 6);
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("名字")).toString(), QStringLiteral("孙八"));
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("ClassID")).toInt(), 2);
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("YearID")).toInt(), 2);
        // The age was typed as the text "12" but has to be stored as an integer.
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("年龄")).typeId(), QMetaType::LongLong);
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("出生年月日")).toString(), QStringLiteral("2012-09-01"));
        QCOMPARE(stored(QStringLiteral("3001"), QStringLiteral("性别")).toString(), QStringLiteral("女"));
        // The new row stands at the end of the grid, as its current row; the inputs show it.
        QCOMPARE(grid(w)->model()->rowCount(), 6);
        // Column 1 holds the student number. value_or() turns a missing current row into an empty
        // text, so that case fails the comparison instead of reading an empty optional.
        QCOMPARE(grid(w)->ColumnText(1).value_or(QString()), QStringLiteral("3001"));
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("孙八"));
        QCOMPARE(text(w, "UsrText3")->Text(), QStringLiteral("13900001111"));
    }

    // Each row spoils one input of an otherwise complete student, so the message can only be due
    // to that input.
    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<QString>("input"); // object name of the input changed after filling
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus"); // input that gets the focus; empty: not checked
        QTest::newRow("empty name") << "UsrText5"
                                    << ""
                                    << "必填项不允许为空：姓名。"
                                    << "UsrText5";
        QTest::newRow("empty grade") << "ComYear"
                                     << ""
                                     << "必填项不允许为空：年级。"
                                     << "ComYear";
        QTest::newRow("unknown class") << "ComClass"
                                       << "九班"
                                       << "您选择的班级信息错误,请确认"
                                       << "";
        QTest::newRow("unknown grade") << "ComYear"
                                       << "初九"
                                       << "您选择的年级信息错误,请确认"
                                       << "";
        QTest::newRow("empty class") << "ComClass"
                                     << ""
                                     << "必填项不允许为空：班级。"
                                     << "ComClass";
        // 1002 already belongs to 李四, so the refusal comes from a look into the table and not from
        // the form of the number.
        QTest::newRow("number of another student") << "UsrText1"
                                                   << "1002"
                                                   << "库中已经存在 1002 学号的信息! 无法保存..."
                                                   << "UsrText1";
        // Digits and points alone do not make a number: 1.2.3 gets as far as the save and is
        // refused there.
        QTest::newRow("age that is no number") << "UsrText2"
                                               << "1.2.3"
                                               << "您输入的年龄不是数字,请确认"
                                               << "UsrText2";
    }

    void refusedSavesWriteNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, value);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("3001"));
        // The three kinds of input are set in different ways. findChild() gives null when the
        // named object is no TextField, which leads on to the grade and then to the plain combo
        // boxes.
        if (auto* t = w->findChild<TextField*>(input))
            t->setText(value);
        else if (input == QLatin1String("ComYear"))
            grade(w)->setText(value);
        else
            RequiredChild<QComboBox>(w, input)->setEditText(value);
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { message });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        if (!focus.isEmpty())
            QVERIFY(hasFocus(w->findChild<QWidget*>(focus)));
        QCOMPARE(students(), 5);
        // Still adding, the typing kept: correct it and save again.
        QCOMPARE(bar(w)->CurrentSate(), 1);
        QVERIFY(w->isAddingRecord());
        // No data row changes UsrText4, so its text shows that the refusal did not clear the form.
        QCOMPARE(text(w, "UsrText4")->Text(), QStringLiteral("安徽"));
        fillNewStudent(w, QStringLiteral("3001"));
        press(w, "IsBSave");
        // Still the one box from the refusal: the corrected save passes without a word, and 5
        // students become 6.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(students(), 6);
    }

    // Saves an addition with nothing typed. The missing fields are gathered into a single message,
    // and the focus goes to the first one named.
    void firstEmptyRequiredInputGetsTheFocus()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew");
        press(w, "IsBSave");
        // The grade keeps its text for the next student; the other three are named at once.
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("必填项不允许为空：学号、姓名、班级。") });
        QVERIFY(hasFocus(text(w, "UsrText1")));
    }

    // A student as an import stores one (学号, 名字, 年级, 班级 and nothing else) is changed in
    // the form without a word about the fields left empty, and keeps no date of birth.
    void aStudentWithTheRequiredFieldsOnlyIsEdited()
    {
        m_db->exec(
            QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('5001', '江家', 1, 1)"));
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        // The imported student comes after the five of the small school, so it stands at index 5.
        grid(w)->setCurrentIndex(grid(w)->model()->index(5, 1));
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("江家"));
        press(w, "IsBEdit");
        text(w, "UsrText3")->setText(QStringLiteral("13912345678"));
        press(w, "IsBSave");
        QVERIFY2(boxes.boxes().isEmpty(), qPrintable(boxes.prompts().join(u'|')));
        QCOMPARE(stored(QStringLiteral("5001"), QStringLiteral("联系电话")).toString(), QStringLiteral("13912345678"));
        // A save must not put the picker's date, or a zero for the age, where the student had
        // nothing.
        QVERIFY(stored(QStringLiteral("5001"), QStringLiteral("出生年月日")).isNull());
        QVERIFY(stored(QStringLiteral("5001"), QStringLiteral("年龄")).isNull());
    }

    // While a row is edited, its own number is in the table already. The check for duplicates must
    // therefore pass over an unchanged number and run only once it differs.
    void editingChecksOnlyAChangedNumber()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        grid(w)->setCurrentIndex(grid(w)->model()->index(1, 1)); // 李四 1002
        press(w, "IsBEdit");
        // Locked, so that the current row cannot change beneath the inputs that are about to be
        // saved into it.
        QVERIFY(!grid(w)->isEnabled());
        text(w, "UsrText5")->setText(QStringLiteral("李四四"));
        press(w, "IsBSave");
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(grid(w)->isEnabled());
        QCOMPARE(stored(QStringLiteral("1002"), QStringLiteral("名字")).toString(), QStringLiteral("李四四"));

        press(w, "IsBEdit");
        text(w, "UsrText1")->setText(QStringLiteral("1001"));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("库中已经存在 1001 学号的信息! 无法保存...") });
        // The refused edit stays open, so the next number is typed and saved without pressing
        // IsBEdit again.
        QCOMPARE(bar(w)->CurrentSate(), 2);
        QCOMPARE(stored(QStringLiteral("1001"), QStringLiteral("名字")).toString(), QStringLiteral("张三"));

        text(w, "UsrText1")->setText(QStringLiteral("1009"));
        press(w, "IsBSave");
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(stored(QStringLiteral("1009"), QStringLiteral("名字")).toString(), QStringLiteral("李四四"));
        // The row has been renumbered, not copied: 1009 carries the name, 1002 is gone and the
        // count stays at 5.
        QVERIFY(stored(QStringLiteral("1002"), QStringLiteral("ID")).isNull());
        QCOMPARE(students(), 5);
    }

    // A cancelled addition is over: a later edit changes the row it edits and never appends
    // a second student with a number already stored.
    void cancelEndsAnAddition()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew");
        // Uses a number that is already stored. If the addition were still pending, the save
        // further down would try to append a second 1001.
        fillNewStudent(w, QStringLiteral("1001"));
        press(w, "IsBCancel");
        QVERIFY(!w->isAddingRecord());
        QVERIFY(grid(w)->isEnabled());
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("孙八")); // the inputs keep what they show

        // The inputs still show the cancelled student, so a cell of row 0 is chosen to bring 张三
        // back into them before editing.
        grid(w)->setCurrentIndex(grid(w)->model()->index(0, 2)); // 张三 1001
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("张三"));
        press(w, "IsBEdit");
        text(w, "UsrText5")->setText(QStringLiteral("张三丰"));
        press(w, "IsBSave");
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(students(), 5);
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblStudent WHERE 学号 = '1001'")).toInt(),
                 1);
        QCOMPARE(stored(QStringLiteral("1001"), QStringLiteral("名字")).toString(), QStringLiteral("张三丰"));

        // Cancelled with another student's number in the box, then edited: refused.
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("1002"));
        press(w, "IsBCancel");
        grid(w)->setCurrentIndex(grid(w)->model()->index(2, 1)); // 王五 1003
        press(w, "IsBEdit");
        // The edited row is 1003, so 1002 is a change and has to be checked. If the number left
        // from the cancelled addition were taken as the starting value, it would pass as
        // unchanged.
        text(w, "UsrText1")->setText(QStringLiteral("1002"));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("库中已经存在 1002 学号的信息! 无法保存...") });
        QCOMPARE(students(), 5);
    }

    // The form's own check finds 4001 free; only the insert meets the number, put there by the
    // trigger a moment earlier. The unique key's error must then read like an ordinary duplicate.
    // The trigger's inner insert does not set it off again, as SQLite has recursive triggers off
    // by default.
    void uniqueKeyRefusalIsReportedAsADuplicate()
    {
        // Another computer stores the same number between our check and our insert.
        m_db->exec(QStringLiteral(R"SQL(
CREATE TRIGGER otherComputer BEFORE INSERT ON tblStudent WHEN NEW.学号 = '4001'
BEGIN INSERT INTO tblStudent (学号, 名字) VALUES ('4001', '别人'); END;
)SQL"));
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("4001"));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("库中已经存在 4001 学号的信息! 无法保存...") });
        QCOMPARE(bar(w)->CurrentSate(), 1);
        // SQLite undoes the whole failed statement, including the row its trigger had inserted, so
        // neither of the two 4001 rows remains.
        QCOMPARE(students(), 5);
        QCOMPARE(grid(w)->model()->rowCount(), 5);
        // The result set is not left half-way in an addition: moving on writes nothing.
        grid(w)->setCurrentIndex(grid(w)->model()->index(3, 1));
        QCOMPARE(students(), 5);
    }

    // A grade no grade has is refused as a class no class has; nothing is stored.
    void unknownGradeIsRefused()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("3002"));
        // Overwrites the valid grade that fillNewStudent() has just entered; the other inputs stay
        // correct.
        grade(w)->setText(QStringLiteral("高三"));
        press(w, "IsBSave");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您选择的年级信息错误,请确认"));
        QCOMPARE(students(), 5);
        QCOMPARE(bar(w)->CurrentSate(), 1);
        // The table of refusals leaves the focus unchecked for an unknown grade; here it must be
        // in the grade box.
        QVERIFY(hasFocus(grade(w)));
        grade(w)->setText(QStringLiteral("初二")); // leaving the box asks nothing then
        press(w, "IsBCancel");
    }

    // An empty date has to survive a save that changes another field, even after an addition has
    // used the same picker.
    void editKeepsAMissingDateOfBirthMissing()
    {
        StudentRecordsWindow* w = open();
        press(w, "IsBAddNew"); // today's date in the picker first
        press(w, "IsBCancel");
        grid(w)->setCurrentIndex(grid(w)->model()->index(2, 1)); // 王五, no date
        QCOMPARE(birth(w)->text().trimmed(), QString());
        press(w, "IsBEdit");
        text(w, "UsrText7")->setText(QStringLiteral("满"));
        press(w, "IsBSave");
        QCOMPARE(stored(QStringLiteral("1003"), QStringLiteral("民族")).toString(), QStringLiteral("满"));
        QVERIFY(stored(QStringLiteral("1003"), QStringLiteral("出生年月日")).isNull());
    }

    // The grid shows a student's class and grade by name, narrows to what the filter box holds
    // (the class by its name as well) and sorts by a click on a heading; the inputs follow the
    // student picked, and the delete question still reads the name from the third column.
    void gridShowsNamesFiltersAndSorts()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        DataGrid* dg = grid(w);
        const RecordSetPtr rs = dg->recordSet();
        // Columns are looked up by field name, so the checks on class and ID do not depend on
        // their position in the query.
        const int classColumn = rs->FieldIndex(QStringLiteral("ClassID"));
        QVERIFY(!dg->isColumnHidden(classColumn));
        QVERIFY(dg->isColumnHidden(rs->FieldIndex(QStringLiteral("ID"))));
        QCOMPARE(dg->model()->headerData(classColumn, Qt::Horizontal).toString(), QStringLiteral("班级"));
        // Row 3 is 赵六 with ClassID 2; the cell shows the name that belongs to this key.
        QCOMPARE(dg->model()->index(3, classColumn).data().toString(), QStringLiteral("二班"));

        auto* filter = RequiredChild<QLineEdit>(w, QStringLiteral("dgFilterText"));
        filter->setText(QStringLiteral("二班"));
        QCOMPARE(dg->shownRows(), 1);
        // Nobody clicked: the filter itself has to move the current row to the student left over
        // and refill the inputs.
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("赵六"));
        // init() gave all addresses this beginning, so the filter lets the five students through
        // again.
        filter->setText(QStringLiteral("北京路"));
        QCOMPARE(dg->shownRows(), 5);

        // A class renamed in its own window shows with its new name once this one is active again.
        m_db->exec(QStringLiteral("UPDATE tblClass SET 班级名称 = '二班（实验）' WHERE ID = 2"));
        // Names shown for keys are read again when the window is activated; the test calls
        // Activate() directly and needs no second window.
        w->Activate();
        QCOMPARE(dg->model()->index(3, classColumn).data().toString(), QStringLiteral("二班（实验）"));

        QHeaderView* header = dg->horizontalHeader();
        const int name = 2;
        // The position is in the header's viewport. It lies 5 pixels inside the section because a
        // press right at the edge would start resizing the column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(name) + 5, header->height() / 2));
        QStringList names;
        for (int r = 0; r < dg->model()->rowCount(); ++r)
            names << dg->model()->index(r, name).data().toString();
        // This is the order by pinyin: Li, Qian, Wang, Zhang, Zhao. Sorted by character code, 张三
        // would come first and 钱七 last.
        QCOMPARE(names, (QStringList { "李四", "钱七", "王五", "张三", "赵六" }));
        dg->setCurrentIndex(dg->model()->index(0, name));
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("李四"));
        boxes.answer(MessageAnswer::No);
        press(w, "IsBDelData");
        // Compares only the beginning, since 李四 has marks and the question goes on with a line
        // about them.
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("您确定要删除 名称:李四 的信息?")));
    }

    // The focus is set first so that the keys really reach the grid. Return would commit an open
    // editor, so after it both the cell and the table must still hold the old name.
    void typingIntoTheGridChangesNothing()
    {
        StudentRecordsWindow* w = open();
        grid(w)->setFocus();
        grid(w)->setCurrentIndex(grid(w)->model()->index(0, 2));
        QTest::keyClicks(grid(w), QStringLiteral("xyz"));
        QTest::keyClick(grid(w), Qt::Key_Return);
        QCOMPARE(grid(w)->model()->index(0, 2).data().toString(), QStringLiteral("张三"));
        QCOMPARE(stored(QStringLiteral("1001"), QStringLiteral("名字")).toString(), QStringLiteral("张三"));
    }

    // The question names the student and says how many marks go with it; the marks go in
    // the same write, also one recorded on another computer while the question stood open.
    void deleteTakesTheMarksAlong()
    {
        // Adds a sixth student without marks, which the last part of the test needs for the plain
        // question.
        m_db->exec(
            QStringLiteral("INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES ('3001', '新生', 1, 1)"));
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        grid(w)->setCurrentIndex(grid(w)->model()->index(1, 1)); // 李四, three marks
        press(w, "IsBDelData"); // No
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您确定要删除 名称:李四 的信息?\n该学生的 3 条成绩也将一起删除。"));
        QCOMPARE(boxes.lastStyle(), MessageStyle::QuestionYesNo);
        QCOMPARE(students(), 6);
        // Runs while the question is open, after it has already counted 3 marks. The delete
        // therefore has to go by the student, ID 2, and not by the marks it found earlier.
        boxes.whenAsked([this] {
            m_db->exec(QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (2, 2, 2, 77)"));
        });
        boxes.answer(MessageAnswer::Yes);
        press(w, "IsBDelData");
        QCOMPARE(students(), 5);
        QVERIFY(stored(QStringLiteral("1002"), QStringLiteral("ID")).isNull());
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE StudentID = 2")).toInt(), 0);
        QCOMPARE(grid(w)->model()->rowCount(), 5);
        // One question answered No and one answered Yes; the mark that came in meanwhile brought
        // up no third.
        QCOMPARE(boxes.boxes().size(), 2);

        // Without marks the question is the plain one.
        grid(w)->setCurrentIndex(grid(w)->model()->index(4, 1));
        // With 李四 gone, the student without marks has moved up from index 5 to 4.
        press(w, "IsBDelData");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您确定要删除 名称:新生 的信息?"));
    }

    // Deleted on another computer while this window shows it: deleting or saving it says so,
    // and the grid drops the row.
    void studentGoneMeanwhile()
    {
        ScriptedMessages boxes;
        StudentRecordsWindow* w = open();
        grid(w)->setCurrentIndex(grid(w)->model()->index(2, 1)); // 王五
        press(w, "IsBEdit");
        text(w, "UsrText5")->setText(QStringLiteral("王五五"));
        // Removes 王五, who is being edited, and 赵六, whom the grid goes on showing until something
        // is done with that row.
        m_db->exec(QStringLiteral("DELETE FROM tblStudent WHERE ID IN (3, 4)"));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。") });
        // Other refused edits stay in state 2 to be corrected. Here there is no row left to save
        // into, so the form goes back to browsing.
        QCOMPARE(bar(w)->CurrentSate(), 0);
        QVERIFY(grid(w)->isEnabled());
        // Only the row of 王五 is dropped, so the grid has 4 rows while the table has 3. 赵六 has
        // moved from index 3 to 2.
        QCOMPARE(grid(w)->model()->rowCount(), 4);
        QCOMPARE(students(), 3);

        grid(w)->setCurrentIndex(grid(w)->model()->index(2, 1)); // 赵六
        press(w, "IsBDelData");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("这名学生已经不在库中，可能已在另一台电脑上被删除。"));
        QCOMPARE(boxes.boxes().size(), 2); // nothing asked about a student who is gone
        QCOMPARE(grid(w)->model()->rowCount(), 3);
    }

    void inputsAreBounded()
    {
        StudentRecordsWindow* w = open();
        // The lengths an input accepts, by object name; the check on saving names the same 200 for
        // the address further down.
        const QList<QPair<const char*, int>> limits { { "UsrText1", 20 }, { "UsrText5", 50 },   { "UsrText2", 10 },
                                                      { "UsrText3", 30 }, { "UsrText10", 200 }, { "UsrText7", 50 },
                                                      { "UsrText4", 50 } };
        for (const auto& [name, limit] : limits)
            QCOMPARE(text(w, name)->lineEdit()->maxLength(), limit);
        QCOMPARE(combo(w, "ComClass")->lineEdit()->maxLength(), 50);
        QCOMPARE(combo(w, "usrCombo4")->lineEdit()->maxLength(), 10);

        // A text longer than its input takes, should one get through, is refused with the
        // focus in that input.
        ScriptedMessages boxes;
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("3001"));
        // Lifts the limit of the line edit, so that 201 characters, one too many, get through to
        // the check on saving.
        text(w, "UsrText10")->lineEdit()->setMaxLength(32767);
        text(w, "UsrText10")->setText(QString(201, u'路'));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(),
                 QStringList { QStringLiteral("家庭地址最多 200 个字符，您输入了 201 个，请改短一些。") });
        QVERIFY(hasFocus(text(w, "UsrText10")));
        QCOMPARE(bar(w)->CurrentSate(), 1);
        QCOMPARE(students(), 5);
    }

    void activationRefillsClassesAndCopiesTheRowAgain()
    {
        StudentRecordsWindow* w = open();
        // A second window in the same area takes the activity away, so that returning to the
        // student form is a real activation.
        NameListWindow* other = m_host->open(NameListWindow::create(QStringLiteral("frmYear")));
        QVERIFY(other);
        m_db->exec(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('三班')"));
        // Typed while only browsing, so this text does not belong to an edit and the next
        // activation may replace it with the stored name.
        text(w, "UsrText5")->setText(QStringLiteral("改过的"));
        m_host->activate(w);
        // The two classes of the small school and the one added while the other window was active.
        QCOMPARE(combo(w, "ComClass")->count(), 3);
        QCOMPARE(text(w, "UsrText5")->Text(), QStringLiteral("张三"));
        QCOMPARE(combo(w, "ComClass")->currentText(), QStringLiteral("一班"));

        // While adding, switching away and back keeps what was typed.
        press(w, "IsBAddNew");
        fillNewStudent(w, QStringLiteral("3003"));
        m_host->activate(other);
        m_host->activate(w);
        QCOMPARE(text(w, "UsrText1")->Text(), QStringLiteral("3003"));
        // Refilling the class list on activation must not drop the class already chosen for the
        // new student.
        QCOMPARE(combo(w, "ComClass")->currentText(), QStringLiteral("二班"));
    }

    void printExportsTheGrid()
    {
        ScriptedMessages boxes;
        // Lives outside the inner block, because the path is still needed after the scope has
        // ended.
        QStringList opened;
        {
            OutsideWorldScope world;
            // Takes the place of opening the workbook: it notes the path and reports success, so
            // no other program is started.
            world->openWorkbook = [&](const QString& path) {
                opened << path;
                return true;
            };
            StudentRecordsWindow* w = open();
            RequiredChild<QPushButton>(w, QStringLiteral("isButton2"))->click();
        }
        // Has to come before opened[0] is used: a failing QCOMPARE leaves the test, so the list is
        // never indexed while empty.
        QCOMPARE(opened.size(), 1);
        const QByteArray xml = ZipMember(opened[0], QStringLiteral("xl/worksheets/sheet1.xml"));
        // The space after "<row" keeps other tags that begin with the same letters out of the
        // count. One heading and five students make 6.
        QCOMPARE(xml.count("<row "), 1 + 5); // the headings, then the students
        QVERIFY(xml.contains("张三"));
        QVERIFY(xml.contains("班级") && xml.contains("一班")); // the class key as its name
        // The export leaves its file on disk, and the test removes it. An earlier check that fails
        // would leave it there.
        QFile::remove(opened[0]);
        QVERIFY(boxes.boxes().isEmpty());
    }
};

QTEST_MAIN(TestFrmStudent)
#include "tst_studentrecordswindow.moc"
