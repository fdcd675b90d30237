// SPDX-License-Identifier: GPL-3.0-or-later
// Below the subject and exam lists: what a subject is marked out of, and the day of an exam.

#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/marks/FullMarks.h"
#include "core/services/FullMarkService.h"
#include "gui/masterdata/NameListWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

// The tests work the panels through their named child widgets, then read the result back through
// FullMarks and FullMarkService, so they cover what was stored as well as what the boxes show.
class TestMarkPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Declared after the database, so it is destroyed first, in the same order as cleanup: the
    // windows go while their database still exists.
    std::unique_ptr<MdiHost> m_host;

    NameListWindow* open(const char* formName)
    {
        return m_host->open(NameListWindow::create(QString::fromLatin1(formName)));
    }
    // The text must match the whole entry. The click goes to the viewport because visualItemRect
    // gives viewport coordinates, and it selects the entry as a user would.
    static void clickEntry(QWidget* w, const QString& text)
    {
        auto* l = RequiredChild<QListWidget>(w, QStringLiteral("lvw"));
        QListWidgetItem* item = l->findItems(text, Qt::MatchExactly).value(0);
        QVERIFY2(item, qPrintable(text));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(item).center());
    }
    static QDoubleSpinBox* box(QWidget* w, const char* name)
    {
        return RequiredChild<QDoubleSpinBox>(w, QString::fromLatin1(name));
    }

private slots:
    void init()
    {
        // 数学 (2) is out of 150; 语文 (1) has a 98 in 期中.
        m_db = std::make_unique<TestDatabase>(
            TestDatabase::smallSchoolSql()
            + QStringLiteral("INSERT INTO tblSubjectMarks VALUES (2, 150, 90, 127.5, 60);"
                             "UPDATE tblExam SET Mark = 98 WHERE ID = 1;"));
        session() = Session {};
        session().CurrentUserLevel = QStringLiteral("2"); // administrators edit them too
        m_host = std::make_unique<MdiHost>();
    }
    void cleanup()
    {
        m_host.reset();
        m_db.reset();
    }

    void subjectFullMarks()
    {
        ScriptedMessages messages;
        NameListWindow* w = open("frmSubject");
        QVERIFY(w);
        auto* save = RequiredChild<QPushButton>(w, QStringLiteral("cmdSaveLines"));
        QVERIFY(!save->isEnabled()); // nothing clicked yet
        clickEntry(w, QStringLiteral("数学"));
        QCOMPARE(box(w, "txtFullMark")->value(), 150.0);
        QCOMPARE(box(w, "txtExcellentLine")->value(), 127.5);

        // The lines at their usual shares follow a new full mark.
        clickEntry(w, QStringLiteral("语文"));
        // The usual shares are 60% for the pass line, 85% for excellent and 40% for low. A full
        // mark of 120 therefore gives 72, 102 and 48.
        QCOMPARE(box(w, "txtFullMark")->value(), 100.0);
        box(w, "txtFullMark")->setValue(120);
        QCOMPARE(box(w, "txtPassLine")->value(), 72.0);
        QCOMPARE(box(w, "txtLowLine")->value(), 48.0);
        // A line set by hand stays where it is.
        box(w, "txtPassLine")->setValue(70);
        box(w, "txtFullMark")->setValue(110);
        QCOMPARE(box(w, "txtPassLine")->value(), 70.0);
        save->click();
        QCOMPARE(messages.lastPrompt(), QStringLiteral("分数线已保存。"));
        // In order: full, pass, excellent, low. Once the pass line was set by hand, the other
        // lines stopped following too: 102 and 48 are still the shares of 120, where 110 would
        // give 93.5 and 44.
        QCOMPARE(FullMarks::OfSubject(CurrentDb(), 1), (MarkLines { 110, 70, 102, 48 }));

        // Below a stored mark: refused, the subject keeps what it had.
        box(w, "txtExcellentLine")->setValue(80);
        box(w, "txtFullMark")->setValue(90);
        save->click();
        QCOMPARE(messages.lastPrompt(), QStringLiteral("已有成绩高达 98 分，满分不能低于它。"));
        QCOMPARE(FullMarks::OfSubject(CurrentDb(), 1).full, 110.0);
        box(w, "txtFullMark")->setValue(110);
        // The full mark is back above 98, so what remains wrong is a low line of 80 over a pass
        // line of 70.
        box(w, "txtLowLine")->setValue(80);
        save->click();
        QCOMPARE(messages.lastPrompt(), QStringLiteral("分数线应满足：0 ≤ 低分线 ≤ 及格线 ≤ 优秀线 ≤ 满分。"));
    }

    void examDates()
    {
        ScriptedMessages messages;
        NameListWindow* w = open("frmExamInfo");
        clickEntry(w, QStringLiteral("期末"));
        auto* none = RequiredChild<QCheckBox>(w, QStringLiteral("chkNoDate"));
        auto* date = RequiredChild<QDateEdit>(w, QStringLiteral("dtpExamDate"));
        QVERIFY(none->isChecked());
        QVERIFY(!date->isEnabled());
        none->setChecked(false);
        date->setDate(QDate(2025, 1, 15));
        RequiredChild<QPushButton>(w, QStringLiteral("cmdSaveDate"))->click();
        QCOMPARE(messages.lastPrompt(), QStringLiteral("考试日期已保存。"));
        QCOMPARE(FullMarkService::examDate(CurrentDb(), 2), std::optional<QDate>(QDate(2025, 1, 15)));
        // Going to an exam without a date and back makes the panel load each exam's own value, so
        // the date seen afterwards is the stored one.
        clickEntry(w, QStringLiteral("期中"));
        QVERIFY(none->isChecked());
        clickEntry(w, QStringLiteral("期末"));
        QCOMPARE(date->date(), QDate(2025, 1, 15));
        // The date edit still holds 15 January when this is saved; the ticked box wins and the
        // stored date is cleared.
        none->setChecked(true);
        RequiredChild<QPushButton>(w, QStringLiteral("cmdSaveDate"))->click();
        QCOMPARE(FullMarkService::examDate(CurrentDb(), 2), std::nullopt);
    }

    // The other lists have no panel.
    void onlySubjectsAndExams()
    {
        // Looked up with findChild, which returns null for a missing widget, since absence is the
        // expected result here.
        NameListWindow* w = open("frmClass");
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("pnlSubjectMarks")));
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("pnlExamDate")));
    }
};

QTEST_MAIN(TestMarkPanels)
#include "tst_markpanels.moc"
