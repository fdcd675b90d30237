// SPDX-License-Identifier: GPL-3.0-or-later
// 家长查询设置 as the office uses it, on every engine: an exam published from a time and
// withdrawn, the ranks parents see, a class's sheet of codes saved as a PDF whose codes open
// their students, one student's code replaced; a user below administrator is turned away.
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/services/ParentAccess.h"
#include "core/services/ParentCodes.h"
#include "gui/reports/ParentAccessWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/PdfText.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Works through a window that decides what parents may see and checks the effect in three places:
// the window's own table and boxes, the database through ParentAccess and ParentCodes, and the
// text of the saved PDF. The window's clock is replaced by this fixed moment, so the publishing
// times it displays can be compared exactly and visibility can be asked for before and after them.
// ScriptedMessages answers and records the message boxes, so an answer is set before the click
// that needs it. The user level counts when the window is opened and is therefore set first.
const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 30));

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(RequiredChild<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
}

// A text the box does not hold gives index -1, which clears the selection, so a misspelt choice
// shows up only in a later check.
void choose(QWidget* w, const char* box, const QString& text)
{
    auto* c = RequiredChild<QComboBox>(w, QString::fromLatin1(box));
    c->setCurrentIndex(c->findText(text));
}

} // namespace

class TestParentAccessWindow : public QObject
{
    Q_OBJECT

    std::optional<OutsideWorldScope> m_world;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        session() = Session {};
        // Level 2 may open this window; anOrdinaryUserIsTurnedAway sets 3 to be refused.
        session().CurrentUserLevel = QStringLiteral("2");
        m_host = std::make_unique<MdiHost>();
        m_world.emplace();
        (*m_world)->now = [] { return kNow; };
    }
    void cleanup()
    {
        // Windows first, then the replaced clock and file dialog, then the database, so that a
        // closing window still finds what it uses.
        m_host.reset();
        m_world.reset();
        m_db.reset();
    }

    void anExamIsPublishedFromATimeAndWithdrawn()
    {
        ScriptedMessages boxes;
        auto* w = m_host->open(new ParentAccessWindow);
        QVERIFY(w);
        auto* table = RequiredChild<QTableWidget>(w, QStringLiteral("tblPublished"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("未公布"));
        click(w, "cmdPublish"); // nothing chosen
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("请先在表格中选择一次考试。") });
        table->selectRow(1);
        // Published from one day after the fixed clock, 2025-03-06 09:30. The exam is therefore
        // still hidden at kNow and visible two days on.
        RequiredChild<QDateTimeEdit>(w, QStringLiteral("dtPublishFrom"))->setDateTime(kNow.addDays(1));
        click(w, "cmdPublish");
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("将于 2025-03-06 09:30 公布"));
        QVERIFY(ParentAccess::visible(CurrentDb(), kNow).isEmpty());
        QCOMPARE(ParentAccess::visible(CurrentDb(), kNow.addDays(2)).size(), 1);
        click(w, "cmdWithdraw");
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("未公布"));
        // The same moment at which the exam was visible before, so its absence is due to the
        // withdrawal and not to the time.
        QVERIFY(ParentAccess::visible(CurrentDb(), kNow.addDays(2)).isEmpty());

        QCOMPARE(RequiredChild<QComboBox>(w, QStringLiteral("cboRanks"))->currentText(), QStringLiteral("不显示名次"));
        choose(w, "cboRanks", QStringLiteral("显示班级名次"));
        // The choice is read back from the database right after it is made: it is stored at once,
        // with no button to confirm it.
        QCOMPARE(ParentAccess::ranks(CurrentDb()), ParentAccess::Ranks::Class);
        // The one box is the request to choose an exam; publishing, withdrawing and changing the
        // ranks raise none.
        QCOMPARE(boxes.boxes().size(), 1);
    }

    void aClassesCodesAreSavedToPrintAndOpenTheirStudents()
    {
        ScriptedMessages boxes;
        auto* w = m_host->open(new ParentAccessWindow);
        choose(w, "cboCodeGrade", QStringLiteral("初一"));
        choose(w, "cboCodeClass", QStringLiteral("一班"));
        // Cancelled at the question, or at the file: nothing made.
        boxes.answer(MessageAnswer::Cancel);
        click(w, "cmdMakeCodes");
        (*m_world)->saveFileName = [](QWidget*, const QString&, const QString&, const QString&) { return QString(); };
        boxes.answer(MessageAnswer::Ok);
        click(w, "cmdMakeCodes");
        // Counted after both cancelled attempts, so neither may have stored a code: one stopped at
        // the question, the other at an empty file name.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblParentCode")).toInt(), 0);
        const QString pdf = m_dir.filePath(QStringLiteral("codes.pdf"));
        (*m_world)->saveFileName = [pdf](QWidget*, const QString&, const QString&, const QString&) { return pdf; };
        boxes.answer(MessageAnswer::Ok);
        click(w, "cmdMakeCodes");
        QVERIFY2(boxes.prompts().last().startsWith(QStringLiteral("已为 3 名学生生成新的查询码")),
                 qPrintable(boxes.prompts().join(u'|')));
        const QString text = PdfText::text(pdf);
        QVERIFY2(text.contains(QStringLiteral("初一 一班 家长查询码")), qPrintable(text));
        // Three groups of four capitals or digits from 2 to 9, so 0 and 1 do not occur. The same
        // pattern reads the codes from the PDF and from the message box.
        static const QRegularExpression code(QStringLiteral("[A-Z2-9]{4}-[A-Z2-9]{4}-[A-Z2-9]{4}"));
        QList<qint64> opened;
        // A printed code that opens no student becomes 0 and spoils the comparison with 1, 2, 3.
        // The ids are sorted because the sheet need not list the students in id order.
        for (auto it = code.globalMatch(text); it.hasNext();)
            opened << ParentCodes::Find(CurrentDb(), it.next().captured(0)).value_or(0);
        std::sort(opened.begin(), opened.end());
        QCOMPARE(opened, QList<qint64>({ 1, 2, 3 }));

        // One student's code replaced by 学号: the box shows the new one, the sheet's stops working.
        RequiredChild<QLineEdit>(w, QStringLiteral("txtCodeNumber"))->setText(QStringLiteral("1002"));
        boxes.answer(MessageAnswer::Ok);
        click(w, "cmdMakeOneCode");
        const QRegularExpressionMatch shown = code.match(boxes.prompts().last());
        QVERIFY2(shown.hasMatch(), qPrintable(boxes.prompts().last()));
        QCOMPARE(ParentCodes::Find(CurrentDb(), shown.captured(0)), qint64(2));
        // Still three rows: the new code took the place of the student's old one instead of being
        // added to it.
        QCOMPARE(CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblParentCode")).toInt(), 3);
        // The typed text must be looked up as a plain value. If it became part of the SQL, OR 1=1
        // would match every student; instead nobody is found and the message quotes it unchanged.
        RequiredChild<QLineEdit>(w, QStringLiteral("txtCodeNumber"))->setText(QStringLiteral("' OR 1=1 --"));
        click(w, "cmdMakeOneCode");
        QCOMPARE(boxes.prompts().last(), QStringLiteral("没有学号为“' OR 1=1 --”的学生。"));
    }

    void anOrdinaryUserIsTurnedAway()
    {
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        // The host gives back no window for a refused user, and the single box is the refusal.
        QVERIFY(!m_host->open(new ParentAccessWindow));
        QCOMPARE(boxes.boxes().size(), 1);
    }
};

QTEST_MAIN(TestParentAccessWindow)
#include "tst_parentaccesswindow.moc"
