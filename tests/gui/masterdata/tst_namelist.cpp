// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/services/NameListService.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RecordToolbar.h"
#include "gui/masterdata/NameListWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// Works the name list windows through their real widgets and checks each step against the message
// boxes shown, the list in the window and the rows in the database. init() gives a test function
// or data row a fresh small school, a level 1 session and a new MDI host. A test then opens a
// window by its form name and presses toolbar buttons by object name, while ScriptedMessages
// records and answers the boxes. Session level and extra rows have to be set before the window
// opens where the opening or the first listing depends on them.
class TestNameList : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Declared after m_db, so that even without cleanup() the host and its windows are destroyed
    // before the database.
    std::unique_ptr<MdiHost> m_host;

    // Finds a kind by its exact form name. An unknown name is not reported here: the caller gets a
    // value-initialised Kind, and the mistake shows only in the checks that use it.
    static NameListWindow::Kind kind(const QString& formName)
    {
        for (const auto& k : NameListWindow::kinds())
            if (k.formName == formName)
                return k;
        return {};
    }
    // Gives null when the opening is refused, which ordinaryUserNeverSeesTheWindow() relies on. A
    // test that expects a window can use the pointer at once.
    NameListWindow* open(const QString& formName) { return m_host->open(NameListWindow::create(formName)); }
    // The object name of the box comes from the kind, which lets one test body serve windows whose
    // boxes are named differently.
    static QLineEdit* nameBox(NameListWindow* w, const NameListWindow::Kind& k)
    {
        return RequiredChild<QLineEdit>(w, k.nameBox);
    }
    static RecordToolbar* bar(QWidget* w) { return RequiredChild<RecordToolbar>(w, QStringLiteral("usrBar1")); }
    // click() runs the connected slots before it returns, so the next line can check the result.
    // On a disabled button it does nothing, and a press in the wrong toolbar state then shows as a
    // missing effect.
    static void press(QWidget* w, const char* button)
    {
        RequiredChild<QPushButton>(bar(w), QString::fromLatin1(button))->click();
    }
    static QListWidget* list(QWidget* w) { return RequiredChild<QListWidget>(w, QStringLiteral("lvw")); }
    // Keeps the order of the list, so comparing with an expected QStringList checks positions as
    // well as texts.
    static QStringList entries(QWidget* w)
    {
        QStringList out;
        for (int i = 0; i < list(w)->count(); ++i)
            out << list(w)->item(i)->text();
        return out;
    }
    // Returns the first entry with exactly this text, or null if there is none. With two entries
    // of the same name the second cannot be reached this way; deleteGoesByTheClickedEntry() picks
    // by row instead.
    static QListWidgetItem* entry(QWidget* w, const QString& text)
    {
        const auto found = list(w)->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Sends a real mouse click, so that the window's own click handling runs. It goes to the
    // viewport because visualItemRect() is in viewport coordinates. The item must not be null and
    // must be scrolled into view.
    static void click(QWidget* w, QListWidgetItem* item)
    {
        QListWidget* l = list(w);
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
    }
    // Reads the stored names past the window, to prove what was written and not just what is
    // displayed. Ordering by ID puts a newly added row last.
    QStringList names(const NameListWindow::Kind& k) const
    {
        const NameListService::Definition& d = NameListService::definition(k.list);
        QStringList out;
        // Table and column names cannot be bound as SQL parameters, so they are put into the text
        // from the service's definition.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(d.nameColumn, d.table));
        for (int i = 0; i < rs->RecordCount(); ++i)
            out << rs->valueAt(i, 0).toString();
        return out;
    }

private slots:
    // Runs before each test function and each data row. The session outlives a test, so setting
    // the level here also undoes the lower one an earlier test may have chosen.
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        session().CurrentUserName = QStringLiteral("admin");
        session().CurrentUserLevel = QStringLiteral("1");
        m_host = std::make_unique<MdiHost>();
    }
    // The host goes first, so that no window is left open on a database that has already been
    // closed.
    void cleanup()
    {
        m_host.reset();
        m_db.reset();
    }

    // The stored names stand in ID order, because everyKind() compares them with lists that are
    // ordered the same way.
    void everyKind_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QStringList>("stored"); // in the small school
        QTest::newRow("frmClass") << "frmClass" << QStringList { "一班", "二班" };
        QTest::newRow("frmSubject") << "frmSubject" << QStringList { "语文", "数学" };
        QTest::newRow("frmYear") << "frmYear" << QStringList { "初一", "初二" };
        QTest::newRow("frmExamInfo") << "frmExamInfo" << QStringList { "期中", "期末" };
    }

    // Opening, listing, adding and refusing a duplicate, for each of the four windows.
    void everyKind()
    {
        QFETCH(QString, form);
        QFETCH(QStringList, stored);
        const NameListWindow::Kind k = kind(form);
        ScriptedMessages boxes;
        NameListWindow* w = open(form);
        QVERIFY(w);
        QCOMPARE(w->objectName(), form);
        QVERIFY(w->windowTitle().startsWith(k.caption));
        QCOMPARE(RequiredChild<QLabel>(w, QStringLiteral("Label1"))->text(), k.label);
        QCOMPARE(nameBox(w, k)->text(), QString()); // empty, with a Chinese placeholder
        QVERIFY(nameBox(w, k)->placeholderText().startsWith(QStringLiteral("输入")));
        QVERIFY(w->requiredFields().contains(nameBox(w, k)));
        QCOMPARE(nameBox(w, k)->maxLength(), 50);
        QCOMPARE(entries(w), stored);
        // The entry carries its row ID with an "a" in front: ID 1 gives "a1". selectedRecordId()
        // hands out the bare number, as the entry with ID 12 shows further down.
        QCOMPARE(list(w)->item(0)->data(Qt::UserRole).toString(), QStringLiteral("a1"));
        QCOMPARE(list(w)->item(1)->data(Qt::UserRole).toString(), QStringLiteral("a2"));

        // A name already present (in other letter case the engine counts as the same name).
        press(w, "IsBAddNew");
        QCOMPARE(nameBox(w, k)->text(), QString());
        nameBox(w, k)->setText(stored[1]);
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { NameListService::definition(k.list).duplicateMessage });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QCOMPARE(names(k), stored);
        QCOMPARE(bar(w)->CurrentSate(), 0); // back to browsing; a new try starts with 新增

        press(w, "IsBAddNew");
        nameBox(w, k)->setText(QStringLiteral("新名字"));
        press(w, "IsBSave");
        // The count still includes the box of the refused duplicate, so 1 means that this second
        // save showed nothing.
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(names(k), stored + QStringList { "新名字" });
        QCOMPARE(entries(w), stored + QStringList { "新名字" });
        QCOMPARE(bar(w)->CurrentSate(), 0);
        QCOMPARE(nameBox(w, k)->text(), QStringLiteral("新名字"));
    }

    void duplicateIgnoresLetterCase()
    {
        // Makes a third class beside the two of the small school. The count at the end must still
        // be 3, which shows that the differently cased name was not inserted.
        m_db->exec(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES ('Class A')"));
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmClass"));
        press(w, "IsBAddNew");
        nameBox(w, kind(QStringLiteral("frmClass")))->setText(QStringLiteral("CLASS a"));
        press(w, "IsBSave");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您选择的班级信息重复"));
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblClass")).toInt(), 3);
    }

    void ordinaryUserNeverSeesTheWindow()
    {
        // Set before open(), since the level is checked while the window is being opened.
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        QVERIFY(!open(QStringLiteral("frmYear")));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("权限不足,无法完成此动作!") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        // A refused window must not stay behind as an empty frame in the MDI area.
        QVERIFY(m_host->area().subWindowList().isEmpty());
    }

    void clickSelectsAndEditRenames()
    {
        // ID 12 stands in the third row, at index 2. With ID and position this far apart, code
        // that mixed them up would fail the checks below.
        m_db->exec(QStringLiteral("INSERT INTO tblClass (ID, 班级名称) VALUES (12, '三班')"));
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmClass"));
        QLineEdit* box = nameBox(w, kind(QStringLiteral("frmClass")));
        QCOMPARE(w->selectedRecordId(), QString());
        click(w, entry(w, QStringLiteral("三班")));
        QCOMPARE(box->text(), QStringLiteral("三班"));
        QCOMPARE(w->selectedRecordId(), QStringLiteral("12"));

        // Renaming to a name another entry has is refused like an addition, and stays in
        // editing for the name to be corrected.
        press(w, "IsBEdit");
        box->setText(QStringLiteral("一班"));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("您选择的班级信息重复") });
        // A refused addition falls back to state 0, but a refused rename stays at 2, so the
        // corrected name can be saved without pressing IsBEdit again.
        QCOMPARE(bar(w)->CurrentSate(), 2);
        QVERIFY(box->hasFocus());
        QCOMPARE(names(kind(QStringLiteral("frmClass"))), (QStringList { "一班", "二班", "三班" }));
        box->setText(QStringLiteral("Three"));
        press(w, "IsBSave");
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(bar(w)->CurrentSate(), 0);
        // The renamed entry keeps its place: the row with ID 12 was updated, not deleted and added
        // anew.
        QCOMPARE(entries(w), (QStringList { "一班", "二班", "Three" }));

        // The answer has to be set before the press, because the question is asked and answered
        // inside click().
        boxes.answer(MessageAnswer::Yes);
        press(w, "IsBDelData");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("您确定要删除 名称:Three 的信息?"));
        QCOMPARE(names(kind(QStringLiteral("frmClass"))), (QStringList { "一班", "二班" }));
        QCOMPARE(entries(w), (QStringList { "一班", "二班" }));
        // The box and the selected id keep their values after the delete; a rename of the
        // deleted entry says so and writes nothing.
        QCOMPARE(box->text(), QStringLiteral("Three"));
        QCOMPARE(w->selectedRecordId(), QStringLiteral("12"));
        press(w, "IsBEdit");
        box->setText(QStringLiteral("四班"));
        // Empties the record of earlier boxes, so that prompts() below holds only what this save
        // shows.
        boxes.clear();
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("要修改的名称已经不在库中，请在列表中重新选择！") });
        QCOMPARE(bar(w)->CurrentSate(), 2);
        QCOMPARE(names(kind(QStringLiteral("frmClass"))), (QStringList { "一班", "二班" }));
    }

    // Editing can be entered with nothing picked. The missing pick is noticed at the save, which
    // must then leave the table alone.
    void editingBeforeAnyPickWritesNothing()
    {
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmSubject"));
        QLineEdit* box = nameBox(w, kind(QStringLiteral("frmSubject")));
        press(w, "IsBEdit");
        box->setText(QStringLiteral("英语"));
        press(w, "IsBSave");
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("请先在列表中单击要修改的名称！"));
        QCOMPARE(bar(w)->CurrentSate(), 2); // still editing: pick an entry, then save
        QCOMPARE(names(kind(QStringLiteral("frmSubject"))), (QStringList { "语文", "数学" }));

        click(w, entry(w, QStringLiteral("数学")));
        // Typed again after the click, because clicking an entry puts that entry's own name into
        // the box.
        box->setText(QStringLiteral("英语"));
        press(w, "IsBSave");
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(names(kind(QStringLiteral("frmSubject"))), (QStringList { "语文", "英语" }));
    }

    // The box is already empty after IsBAddNew, so saving at once is enough. The window stays in
    // adding, state 1, where a duplicate name would have ended it.
    void emptyNameIsRequiredOnSave()
    {
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmExamInfo"));
        press(w, "IsBAddNew");
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("必填项,不允许为空!") });
        QCOMPARE(bar(w)->CurrentSate(), 1);
        QCOMPARE(names(kind(QStringLiteral("frmExamInfo"))), (QStringList { "期中", "期末" }));
    }

    // The entry clicked is what goes, that one row: not every row of its name, not the text
    // typed into the box; a name in use is refused before anything is asked.
    void deleteGoesByTheClickedEntry()
    {
        // By ID the rows are now 1 初一, 2 初二, 7 with an empty name and 8 初一, which makes them list
        // items 0 to 3. The last one shares its name with the first, so only the ID tells them
        // apart.
        m_db->exec(QStringLiteral("INSERT INTO tblYear (ID, 年级名称) VALUES (7, ''), (8, '初一')"));
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmYear"));
        QLineEdit* box = nameBox(w, kind(QStringLiteral("frmYear")));
        // A name that exists is typed but nothing is clicked; text in the box alone must not count
        // as a choice.
        box->setText(QStringLiteral("初二"));
        press(w, "IsBDelData");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("请先在列表中单击要删除的名称！") });

        boxes.clear();
        click(w, list(w)->item(0)); // 初一, the grade of four students
        press(w, "IsBDelData");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("年级“初一”还有 4 名学生，不能删除。") });

        boxes.clear();
        click(w, list(w)->item(3)); // the second 初一, which nobody uses
        box->setText(QStringLiteral("初二"));
        press(w, "IsBDelData"); // answered No
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("您确定要删除 名称:初一 的信息?") });
        QCOMPARE(boxes.lastStyle(), MessageStyle::QuestionYesNo);
        QCOMPARE(names(kind(QStringLiteral("frmYear"))), (QStringList { "初一", "初二", "", "初一" }));
        // The entry is not clicked again: the No above left it selected, so the same press now
        // deletes it.
        boxes.answer(MessageAnswer::Yes);
        press(w, "IsBDelData");
        // ID 8 is gone while ID 1 with the same name stays, and 初二, still standing in the box, was
        // not touched.
        QCOMPARE(names(kind(QStringLiteral("frmYear"))), (QStringList { "初一", "初二", "" }));

        click(w, list(w)->item(2)); // the empty name
        boxes.clear();
        boxes.answer(MessageAnswer::Yes);
        press(w, "IsBDelData");
        // With an empty name nothing stands between the colon and the rest of the question, yet
        // the entry is found by its ID and can be deleted.
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("您确定要删除 名称: 的信息?") });
        QCOMPARE(names(kind(QStringLiteral("frmYear"))), (QStringList { "初一", "初二" }));
        QCOMPARE(entries(w), (QStringList { "初一", "初二" }));
    }

    void tooLongNameStaysInAdding()
    {
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmSubject"));
        QLineEdit* box = nameBox(w, kind(QStringLiteral("frmSubject")));
        press(w, "IsBAddNew");
        box->setText(QString(80, u'物'));
        QCOMPARE(box->text(), QString(50, u'物')); // the box takes no more
        box->setMaxLength(32767); // as if the box let a longer text through
        // One character over the limit of 50, the smallest length that the check on saving has to
        // refuse.
        box->setText(QString(51, u'物'));
        press(w, "IsBSave");
        QCOMPARE(boxes.prompts(),
                 QStringList { QStringLiteral("科目名称最多 50 个字符，您输入了 51 个，请改短一些。") });
        QCOMPARE(bar(w)->CurrentSate(), 1);
        QVERIFY(box->hasFocus());
        QCOMPARE(names(kind(QStringLiteral("frmSubject"))), (QStringList { "语文", "数学" }));
    }

    void administratorAddsButCannotDelete()
    {
        session().CurrentUserLevel = QStringLiteral("2");
        ScriptedMessages boxes;
        NameListWindow* w = open(QStringLiteral("frmClass"));
        QVERIFY(w);
        // An entry is picked first, so that the refusal below can only come from the level and not
        // from a missing choice.
        click(w, entry(w, QStringLiteral("一班")));
        press(w, "IsBDelData");
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("你没有权限删除") });
        QCOMPARE(names(kind(QStringLiteral("frmClass"))), (QStringList { "一班", "二班" }));
        press(w, "IsBAddNew");
        nameBox(w, kind(QStringLiteral("frmClass")))->setText(QStringLiteral("三班"));
        press(w, "IsBSave");
        QCOMPARE(names(kind(QStringLiteral("frmClass"))), (QStringList { "一班", "二班", "三班" }));
    }

    void listFollowsTheWindowSizeAndSurvivesATinyOne()
    {
        NameListWindow* w = open(QStringLiteral("frmClass"));
        // The parent is the MDI subwindow with its frame. Resizing that, as a user does by
        // dragging, makes the window inside follow.
        QWidget* sub = w->parentWidget();
        sub->resize(700, 500);
        // Waits with QTRY, since the layout may be adjusted only once events are processed. The
        // list must begin exactly where the toolbar ends.
        QTRY_COMPARE(list(w)->y(), bar(w)->y() + bar(w)->height());
        QVERIFY(w->rect().contains(list(w)->geometry()));
        const QSize window = w->size(), listed = list(w)->size();
        sub->resize(800, 640);
        QTRY_VERIFY(w->size() != window);
        // The list must grow by exactly as much as the window. From 700 x 500 to 800 x 640 that is
        // 100 by 140 for both, as long as the frame keeps its thickness.
        QCOMPARE(list(w)->size() - listed, w->size() - window);
        QVERIFY(w->rect().contains(list(w)->geometry()));
        const QSize before = list(w)->size();
        w->resize(20, 20);
        QCOMPARE(list(w)->size(), before); // sizes that would be negative are skipped
    }
};

// Supplies a main() with a QApplication, which widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestNameList)
#include "tst_namelist.moc"
