// SPDX-License-Identifier: GPL-3.0-or-later
// 成绩表录入 and 成绩修改记录 as the office uses them: typing and pasting marks, red cells, the
// save with a mark changed on another computer, and the record of what was changed.
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/import/ImportService.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/Messages.h"
#include "gui/scores/MarkConflictDialog.h"
#include "gui/scores/MarkLogWindow.h"
#include "gui/scores/MarkSheetGrid.h"
#include "gui/scores/MarkSheetModel.h"
#include "gui/scores/MarkSheetWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

QVariant stored(qint64 student, qint64 subject, qint64 exam)
{
    return CurrentDb().queryValue(
        QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
        { student, subject, exam });
}

void choose(QWidget* window, const char* box, const QString& text)
{
    auto* c = RequiredChild<QComboBox>(window, QString::fromLatin1(box));
    c->setCurrentIndex(c->findText(text));
    QVERIFY2(c->currentIndex() >= 0, qPrintable(text));
}

} // namespace

class TestMarkSheetWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;

    // 初一一班, 期中: 1001 张三, 1002 李四, 1003 王五 by 语文 and 数学.
    MarkSheetWindow* openSheet(const QString& exam = QStringLiteral("期中"))
    {
        auto* w = m_host->open(new MarkSheetWindow);
        choose(w, "cboYear", QStringLiteral("初一"));
        choose(w, "cboClass", QStringLiteral("一班"));
        choose(w, "cboExam", exam);
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdLoad")), Qt::LeftButton);
        return w;
    }
    static MarkSheetGrid* grid(QWidget* w) { return RequiredChild<MarkSheetGrid>(w, QStringLiteral("grdSheet")); }
    static QString cell(QWidget* w, int row, int column)
    {
        return grid(w)->model()->index(row, column).data().toString();
    }
    // Types into the cell and presses `key` (Enter, Tab). A text of digits is typed key by key
    // (the first key opens the cell); any other is put into the opened cell as an input method
    // would.
    static void typeAt(QWidget* w, int row, int column, const QString& text, Qt::Key key = Qt::Key_Return)
    {
        MarkSheetGrid* g = grid(w);
        g->setCurrentIndex(g->model()->index(row, column));
        g->setFocus();
        const bool keys = !text.isEmpty() && text.toLatin1() == text.toUtf8();
        if (keys) {
            QTest::keyClick(g, text.at(0).toLatin1());
            QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        } else {
            g->edit(g->currentIndex());
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor);
            editor->setText(text);
        }
        QTest::keyClick(QApplication::focusWidget(), key);
        QCoreApplication::processEvents(); // the grid closes the cell after the key
    }
    static void save(QWidget* w)
    {
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdSave")), Qt::LeftButton);
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        session() = Session {};
        session().CurrentUserName = QStringLiteral("王老师");
        session().CurrentUserLevel = QStringLiteral("2");
        m_host = std::make_unique<MdiHost>();
    }
    void cleanup()
    {
        ScriptedMessages closing;
        closing.answer(MessageAnswer::Yes); // changes not saved may go
        m_host.reset();
        m_db.reset();
    }

    void ordinaryUsersNeverSeeIt()
    {
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        QVERIFY(!m_host->open(new MarkSheetWindow));
        QCOMPARE(boxes.prompts(), QStringList { QStringLiteral("权限不足,无法完成此动作!") });
    }

    // A spreadsheet's keys: typing fills a cell, Enter goes down, Tab right; each row shows its
    // total and how many marks it lacks.
    void marksAreTypedAsInASpreadsheet()
    {
        ScriptedMessages boxes;
        MarkSheetWindow* w = openSheet(QStringLiteral("期末"));
        QCOMPARE(grid(w)->model()->rowCount(), 3);
        QCOMPARE(grid(w)->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("数学"));
        QCOMPARE(cell(w, 0, 2), QStringLiteral("88"));
        QCOMPARE(cell(w, 0, 5), QStringLiteral("1")); // 数学 missing
        typeAt(w, 0, 3, QStringLiteral("75.5"));
        QCOMPARE(grid(w)->currentIndex(), grid(w)->model()->index(1, 3));
        typeAt(w, 1, 3, QStringLiteral("６０"), Qt::Key_Tab);
        QCOMPARE(grid(w)->currentIndex().row(), 1);
        QVERIFY(grid(w)->currentIndex().column() > 3);
        QCOMPARE(cell(w, 0, 4), QStringLiteral("163.5"));
        QCOMPARE(cell(w, 0, 5), QStringLiteral("0"));
        QCOMPARE(cell(w, 1, 3), QStringLiteral("60"));
        QCOMPARE(w->unsavedCount(), 2);
        QVERIFY(boxes.boxes().isEmpty());
        save(w);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("保存成功：新增 2 个、修改 0 个、删除 0 个成绩。"));
        QCOMPARE(stored(1, 2, 2).toDouble(), 75.5);
        QCOMPARE(stored(2, 2, 2).toDouble(), 60.0);
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 用户 = '王老师' "
                                                "AND 来源 = '成绩表录入'"))
                     .toInt(),
                 2);
        QCOMPARE(w->unsavedCount(), 0);
    }

    // 缺考 and 免考 are typed into a cell as a mark is: saved as states (a stored mark gives way,
    // with its row in the record), shown so when the sheet is read again, and no longer missing.
    void absentAndExemptAreTypedIn()
    {
        ScriptedMessages boxes;
        MarkSheetWindow* w = openSheet(QStringLiteral("期末"));
        typeAt(w, 0, 2, QStringLiteral("缺考")); // 张三 had 88
        typeAt(w, 0, 3, QStringLiteral("免考"));
        QCOMPARE(cell(w, 0, 4), QString()); // no mark, no total
        QCOMPARE(cell(w, 0, 5), QStringLiteral("0")); // nothing missing
        save(w);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("保存成功：新增 1 个、修改 1 个、删除 0 个成绩。"));
        QVERIFY(stored(1, 1, 2).isNull());
        QCOMPARE(CurrentDb()
                     .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE StudentID = 1 AND ExamID = 2 "
                                                "AND ((原成绩 = 88 AND 新状态 = '缺考') OR 新状态 = '免考')"))
                     .toInt(),
                 2);
        m_host.reset();
        m_host = std::make_unique<MdiHost>();
        w = openSheet(QStringLiteral("期末"));
        QCOMPARE(cell(w, 0, 2), QStringLiteral("缺考"));
        QCOMPARE(cell(w, 0, 3), QStringLiteral("免考"));
        typeAt(w, 0, 2, QStringLiteral("90"));
        save(w);
        QCOMPARE(stored(1, 1, 2).toDouble(), 90.0);
        QVERIFY(CurrentDb()
                    .queryValue(QStringLiteral("SELECT State FROM tblMarkState WHERE StudentID = 1 AND SubjectID = 1"))
                    .isNull());
    }

    // A text that is no mark is said at once, and the cell stays red until it is mended; a save
    // before that is refused and writes nothing.
    void aWrongCellStaysRedUntilMended()
    {
        ScriptedMessages boxes;
        MarkSheetWindow* w = openSheet();
        typeAt(w, 2, 2, QStringLiteral("八十"));
        QCOMPARE(boxes.prompts(),
                 QStringList { QStringLiteral("第 3 行（王五）：“八十”不是成绩（缺考、免考也可以填）。") });
        typeAt(w, 1, 2, QStringLiteral("101"));
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("成绩应在 0 到 100 之间")));
        const QModelIndex red = grid(w)->model()->index(2, 2);
        QCOMPARE(red.data().toString(), QStringLiteral("八十"));
        QCOMPARE(red.data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 205, 205));
        save(w);
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("还有 2 个成绩不对（红色标出），请改正后再保存。"));
        QCOMPARE(grid(w)->currentIndex(), grid(w)->model()->index(1, 2));
        QCOMPARE(stored(3, 1, 1).toDouble(), 80.0);
        typeAt(w, 2, 2, QStringLiteral("81"));
        // Delete empties 李四's 语文: red no more, and the mark goes at the save.
        grid(w)->setCurrentIndex(grid(w)->model()->index(1, 2));
        QTest::keyClick(grid(w), Qt::Key_Delete);
        QCOMPARE(cell(w, 1, 2), QString());
        QVERIFY(!grid(w)->model()->index(1, 2).data(Qt::ToolTipRole).isValid());
        boxes.answer(MessageAnswer::Yes); // the emptied cell deletes 李四's 语文
        save(w);
        QCOMPARE(boxes.prompts().mid(boxes.prompts().size() - 2),
                 (QStringList { QStringLiteral("将删除 1 个已录入的成绩（清空的格子）。确定吗？"),
                                QStringLiteral("保存成功：新增 0 个、修改 1 个、删除 1 个成绩。") }));
        QCOMPARE(stored(3, 1, 1).toDouble(), 81.0);
        QVERIFY(stored(2, 1, 1).isNull());
    }

    // A block copied from a spreadsheet goes in from the current cell, right and down; what
    // falls outside the marks is left out, 缺 is 缺考, a wrong text is red and said once.
    void aBlockIsPasted()
    {
        ScriptedMessages boxes;
        MarkSheetWindow* w = openSheet(QStringLiteral("期末"));
        QApplication::clipboard()->setText(QStringLiteral("90\t80\t999\r\n缺\t70\r\n66\tx\r\n60\t60\r\n"));
        grid(w)->setCurrentIndex(grid(w)->model()->index(0, 2));
        QTest::keyClick(grid(w), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(cell(w, 0, 2), QStringLiteral("90"));
        QCOMPARE(cell(w, 0, 3), QStringLiteral("80"));
        QCOMPARE(cell(w, 0, 4), QStringLiteral("170")); // the total, not the pasted 999
        QCOMPARE(cell(w, 1, 2), QStringLiteral("缺考")); // a state, as 缺 means
        QCOMPARE(cell(w, 2, 3), QStringLiteral("x"));
        QCOMPARE(boxes.prompts(),
                 QStringList { QStringLiteral("粘贴的内容中有 1 个不是有效的成绩，已用红色标出，请改正。") });
        QCOMPARE(MarkSheetGrid::ParseBlock(QStringLiteral("1\t2\n3\n")),
                 (QList<QStringList> { { QStringLiteral("1"), QStringLiteral("2") }, { QStringLiteral("3") } }));
    }

    // Another computer changed a mark after the sheet was read: the save shows both and writes
    // nothing until the user chose; cancelling keeps the user's changes in the sheet.
    void aMarkChangedElsewhereIsShownWithBoth_data()
    {
        QTest::addColumn<QString>("answer"); // what the user presses in the dialog
        QTest::addColumn<QVariant>("after");
        QTest::newRow("keep mine") << "cmdSaveChosen" << QVariant(99.0);
        QTest::newRow("take the stored mark") << "cmdAllStored" << QVariant(50.0);
        QTest::newRow("cancel") << "cmdCancel" << QVariant(50.0);
    }
    void aMarkChangedElsewhereIsShownWithBoth()
    {
        QFETCH(QString, answer);
        QFETCH(QVariant, after);
        ScriptedMessages boxes;
        MarkSheetWindow* w = openSheet();
        m_db->exec(QStringLiteral("UPDATE tblExam SET Mark = 50 WHERE StudentID = 2 AND SubjectID = 2 AND ExamID = 1"));
        typeAt(w, 1, 3, QStringLiteral("99"));
        QStringList shown;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<MarkConflictDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* table = RequiredChild<QTableWidget>(dialog, QStringLiteral("grdConflicts"));
            for (int c = 0; c < 6; ++c)
                shown << table->item(0, c)->text();
            auto* press = RequiredChild<QPushButton>(dialog, answer);
            QTest::mouseClick(press, Qt::LeftButton);
            if (answer == QLatin1String("cmdAllStored"))
                QTest::mouseClick(RequiredChild<QPushButton>(dialog, QStringLiteral("cmdSaveChosen")), Qt::LeftButton);
        });
        save(w);
        QCOMPARE(shown, (QStringList { "1002", "李四", "数学", "95.5", "50", "99" }));
        QCOMPARE(stored(2, 2, 1), after);
        QCOMPARE(cell(w, 1, 3), answer == QLatin1String("cmdAllStored") ? QStringLiteral("50") : QStringLiteral("99"));
        QCOMPARE(w->unsavedCount(), answer == QLatin1String("cmdCancel") ? 1 : 0);
        if (answer == QLatin1String("cmdCancel"))
            QCOMPARE(boxes.lastPrompt(), QStringLiteral("没有保存。您的修改还在表中。"));
    }

    void changesNotSavedAreNotLostUnasked()
    {
        MarkSheetWindow* w = openSheet();
        typeAt(w, 0, 2, QStringLiteral("70"));
        ScriptedMessages boxes;
        boxes.answer(MessageAnswer::No);
        QVERIFY(!w->close());
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("有 1 处修改还没有保存。不保存就放弃这些修改吗？"));
        boxes.answer(MessageAnswer::No);
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdLoad")), Qt::LeftButton);
        QCOMPARE(cell(w, 0, 2), QStringLiteral("70"));
    }

    // 成绩修改记录: super administrators only, newest first, narrowed, exported with headings.
    void theRecordOfChanges()
    {
        ScriptedMessages boxes;
        QVERIFY(!m_host->open(new MarkLogWindow));
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("权限不足,无法完成此动作!"));
        m_db->exec(QStringLiteral(
            "INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, "
            "新成绩, "
            "来源) VALUES "
            "('2024-11-04T10:00:00+08:00', '王老师', 'pc1', 1, '1001', 2, '期末', 1, '语文', 88, 93, '成绩录入'),"
            "('2024-11-05T11:00:00+08:00', '张老师', 'pc2', 4, '1004', 1, '期中', 2, '数学', NULL, 66, '导入 "
            "a.xlsx')"));
        session().CurrentUserLevel = QStringLiteral("1");
        auto* w = m_host->open(new MarkLogWindow);
        QVERIFY(w);
        auto* dg = RequiredChild<DataGrid>(w, QStringLiteral("dg"));
        QCOMPARE(dg->recordSet()->RecordCount(), 2);
        QCOMPARE(dg->recordSet()->textAt(0, 3), QStringLiteral("1004"));
        QVERIFY(!dg->recordSet()->isUpdatable());
        QVERIFY(!(dg->model()->flags(dg->model()->index(0, 10)) & Qt::ItemIsEditable));

        choose(w, "cboUser", QStringLiteral("王老师"));
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdQuery")), Qt::LeftButton);
        QCOMPARE(dg->recordSet()->RecordCount(), 1);
        choose(w, "cboUser", QStringLiteral("（全部）"));
        RequiredChild<QCheckBox>(w, QStringLiteral("chkSince"))->setChecked(true);
        RequiredChild<QDateEdit>(w, QStringLiteral("dtpSince"))->setDate(QDate(2024, 11, 5));
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdQuery")), Qt::LeftButton);
        QCOMPARE(dg->recordSet()->RecordCount(), 1);
        QCOMPARE(dg->recordSet()->textAt(0, 1), QStringLiteral("张老师"));

        QString exported;
        OutsideWorldScope world;
        world->openWorkbook = [&](const QString& path) {
            exported = path;
            return true;
        };
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdExport")), Qt::LeftButton);
        const Import::ReadSheet book = Import::ReadFile(exported);
        QVERIFY2(book.ok(), qPrintable(book.error));
        QCOMPARE(book.sheet.rowCount(), 2);
        QCOMPARE(book.sheet.cell(0, 0).text, QStringLiteral("时间"));
        QCOMPARE(book.sheet.cell(0, 10).text, QStringLiteral("新成绩"));
        QCOMPARE(book.sheet.cell(1, 3).text, QStringLiteral("1004"));
        QFile::remove(exported);
    }
};

QTEST_MAIN(TestMarkSheetWindow)
#include "tst_marksheetwindow.moc"
