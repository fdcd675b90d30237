// SPDX-License-Identifier: GPL-3.0-or-later
// 导入成绩 and 导入学生信息 as the office uses them: a file read and shown as it will be read, a
// column corrected by hand, a check, the import, the report and its CSV.
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "gui/controls/FileDialogs.h"
#include "gui/controls/Messages.h"
#include "gui/import/ImportWindow.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/RequiredChild.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestSheets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

int count(const QString& sql)
{
    return CurrentDb().queryValue(sql).toInt();
}

QVariant markOf(qint64 student, qint64 subject, qint64 exam)
{
    return CurrentDb().queryValue(
        QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
        { student, subject, exam });
}

QString text(const QTableWidget* t, int row, int column)
{
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<MdiHost> m_host;
    QTemporaryDir m_dir;

    ImportWindow* open(const QString& form) { return m_host->open(ImportWindow::create(form)); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!TestSheets::WriteFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    static void read(ImportWindow* w, const QString& path)
    {
        RequiredChild<QLineEdit>(w, QStringLiteral("txtFile"))->setText(path);
        QTest::mouseClick(RequiredChild<QPushButton>(w, QStringLiteral("cmdRead")), Qt::LeftButton);
    }
    static void press(ImportWindow* w, const char* name)
    {
        QTest::mouseClick(RequiredChild<QPushButton>(w, QString::fromLatin1(name)), Qt::LeftButton);
    }
    static void choose(QWidget* w, const QString& box, const QString& entry)
    {
        auto* c = RequiredChild<QComboBox>(w, box);
        const int at = c->findText(entry);
        QVERIFY2(at >= 0, qPrintable(entry));
        c->setCurrentIndex(at);
        emit c->activated(at);
    }
    static QTableWidget* preview(ImportWindow* w)
    {
        return RequiredChild<QTableWidget>(w, QStringLiteral("grdPreview"));
    }

    // A teacher's sheet of 期中 marks, saved in GB18030 by a Chinese spreadsheet program: a title,
    // 考号 for 学号, a column of English marks headed so that nobody could know, a total.
    QString teachersSheet()
    {
        return write(QStringLiteral("初一二班.csv"),
                     TestSheets::Encoded(QStringLiteral("初一二班期中成绩\r\n序号,考号,姓名,语文,English,总分\r\n"
                                                        "1,1004,赵六,缺考,91,91\r\n"),
                                         "GB18030"));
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
        m_host.reset();
        m_db.reset();
    }

    void ordinaryUsersNeverSeeIt()
    {
        session().CurrentUserLevel = QStringLiteral("3");
        ScriptedMessages boxes;
        QVERIFY(!open(QStringLiteral("frmImportMarks")));
        QVERIFY(!open(QStringLiteral("frmImportStudents")));
        QCOMPARE(boxes.prompts().size(), 2);
    }

    // The sheet as it will be read: the heading row found below the title, 考号 read as the 学号
    // only once the user said so, 缺考 as no mark; a column the window cannot know is given its
    // subject by hand. Then a check that writes nothing, and the import.
    void aTeachersSheetIsReadCorrectedAndImported()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        boxes.answer(MessageAnswer::Yes); // the 考号 is the 学号
        read(w, teachersSheet());
        QCOMPARE(boxes.prompts().size(), 1);
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("本校的考号就是学号吗？")));
        QCOMPARE(w->mapping().headingRow(), 1);
        QCOMPARE(w->mapping().columnOf(Import::Field::StudentNo), 1);
        QTableWidget* grid = preview(w);
        QCOMPARE(RequiredChild<QComboBox>(w, QStringLiteral("cboColumn2"))->currentText(), QStringLiteral("学号"));
        QCOMPARE(RequiredChild<QComboBox>(w, QStringLiteral("cboColumn5"))->currentText(),
                 QStringLiteral("（不读取）"));
        QCOMPARE(text(grid, 1, 1), QStringLiteral("1004"));
        QCOMPARE(text(grid, 1, 3), QStringLiteral("缺考"));
        QVERIFY(
            RequiredChild<QLabel>(w, QStringLiteral("lblHeading"))->text().contains(QStringLiteral("标题在第 2 行")));
        choose(w, QStringLiteral("cboColumn5"), QStringLiteral("科目：数学"));
        QCOMPARE(w->mapping().columns()[4].subject, QStringLiteral("数学"));
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期末"));

        press(w, "cmdCheck");
        QVERIFY2(w->report() && w->report()->ok(), qPrintable(w->report()->summary()));
        QVERIFY(
            RequiredChild<QLabel>(w, QStringLiteral("lblSummary"))->text().contains(QStringLiteral("没有写入数据库")));
        QVERIFY(markOf(4, 2, 2).isNull());
        QCOMPARE(boxes.prompts().size(), 1); // a check says its result in the window only

        press(w, "cmdImport");
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("导入完成：新增成绩 2 条")));
        QCOMPARE(markOf(4, 2, 2).toDouble(), 91.0);
        QVERIFY(markOf(4, 1, 2).isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkState WHERE StudentID = 4 AND SubjectID = 1 "
                                      "AND ExamID = 2 AND State = '缺考'")),
                 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 用户 = '王老师' AND "
                                      "来源 = '导入 初一二班.csv'")),
                 2);
        // The report lists the columns that were not read.
        auto* report = RequiredChild<QTableWidget>(w, QStringLiteral("grdReport"));
        QStringList notRead;
        for (int r = 0; r < report->rowCount(); ++r)
            notRead << text(report, r, 1) + u' ' + text(report, r, 3);
        QCOMPARE(notRead, (QStringList { "A 未读取", "F 未读取" }));
    }

    // 小题成绩: a sheet whose heading gives the questions and nothing else of the paper. The
    // import asks for each question's 满分 and kind first (the dialog filled in as a user would),
    // then stores the paper and every mark per question, each student's 数学 their sum.
    void marksPerQuestionWithThePaperFilledIn()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        choose(w, QStringLiteral("cboShape"), QStringLiteral("小题成绩（每题一列）"));
        read(w,
             write(QStringLiteral("小题.csv"),
                   QStringLiteral("学号,姓名,第1题,第2题,13(2)\n1001,张三,b,3,4.5\n1004,赵六,A,1,0\n").toUtf8()));
        QCOMPARE(w->kind(), Import::Kind::Items);
        QCOMPARE(RequiredChild<QComboBox>(w, QStringLiteral("cboColumn3"))->currentText(),
                 QStringLiteral("小题（按列名）"));
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期末"));
        choose(w, QStringLiteral("cboSubject"), QStringLiteral("数学"));
        QVERIFY(RequiredChild<QLabel>(w, QStringLiteral("lblPaper"))->text().contains(QStringLiteral("还没有试卷")));

        bool filled = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog && dialog->objectName() == QLatin1String("dlgPaper"));
            auto* table = RequiredChild<QTableWidget>(dialog, QStringLiteral("grdPaper"));
            QCOMPARE(table->item(2, 0)->text(), QStringLiteral("13(2)"));
            const QStringList fulls { QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5") };
            for (int r = 0; r < 3; ++r)
                table->item(r, 1)->setText(fulls[r]);
            RequiredChild<QComboBox>(dialog, QStringLiteral("cboKind1"))->setCurrentIndex(1); // 客观题
            table->item(0, 3)->setText(QStringLiteral("B"));
            dialog->accept();
            filled = true;
        });
        press(w, "cmdImport");
        QVERIFY(filled);
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("小题成绩 6 个")), qPrintable(boxes.lastPrompt()));
        QCOMPARE(markOf(1, 2, 2).toDouble(), 2 + 3 + 4.5);
        QCOMPARE(markOf(4, 2, 2).toDouble(), 0 + 1 + 0.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblPaperItem WHERE 题号 = '13(2)' AND 满分 = 5")), 1);
        QVERIFY(RequiredChild<QLabel>(w, QStringLiteral("lblPaper"))->text().contains(QStringLiteral("满分 10")));
    }

    // Without the user's word the 考号 is not read: by name, then, in the class chosen.
    void withoutTheWordTheExamNumberIsNotRead()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        boxes.answer(MessageAnswer::No);
        read(w, teachersSheet());
        QCOMPARE(RequiredChild<QComboBox>(w, QStringLiteral("cboColumn2"))->currentText(),
                 QStringLiteral("考号（不读取）"));
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期末"));
        press(w, "cmdCheck");
        QVERIFY(!w->report()->failure.isEmpty()); // no class chosen to find 赵六 in
        choose(w, QStringLiteral("cboYear"), QStringLiteral("初一"));
        choose(w, QStringLiteral("cboClass"), QStringLiteral("二班"));
        press(w, "cmdCheck");
        QVERIFY2(w->report()->ok(), qPrintable(w->report()->summary()));
    }

    // A refused row: the report shows where, the summary says nothing was imported, the database
    // is as it was; the report can be saved as CSV.
    void aRefusedImportWritesNothingAndItsReportIsSaved()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        read(w,
             write(QStringLiteral("期中.csv"), QStringLiteral("学号,语文,数学\n1004,八十,70\n1001,90,60\n").toUtf8()));
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期中"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM tblExam"));
        press(w, "cmdImport");
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("没有导入任何数据")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam")), before);
        auto* report = RequiredChild<QTableWidget>(w, QStringLiteral("grdReport"));
        QCOMPARE(report->rowCount(), 1);
        QCOMPARE(text(report, 0, 0) + text(report, 0, 1) + text(report, 0, 3), QStringLiteral("2B不能导入"));
        QCOMPARE(report->item(0, 4)->background().color(), QColor(255, 205, 205));

        const QString saved = m_dir.filePath(QStringLiteral("报告.csv"));
        QString suggested;
        OutsideWorldScope world;
        world->saveFileName = [&](QWidget*, const QString&, const QString& proposed, const QString&) {
            suggested = proposed;
            return saved;
        };
        press(w, "cmdSaveReport");
        QVERIFY(suggested.endsWith(QStringLiteral("期中-导入报告.csv")));
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains(QStringLiteral("2,B,语文,不能导入,“八十”不是成绩。")));
    }

    // Students from a workbook saved by a spreadsheet program, in their own window.
    void studentsFromTheirWindow()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportStudents"));
        read(w, QStringLiteral(VELTRANE_SHEETS_DATA "/libreoffice/students.xlsx"));
        QCOMPARE(w->mapping().columnOf(Import::Field::BirthDate), 8);
        QCOMPARE(text(preview(w), 1, 0), QStringLiteral("00123"));
        QCOMPARE(text(preview(w), 1, 8), QStringLiteral("2012-05-03"));
        press(w, "cmdImport");
        QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("导入完成：新增学生 3 名")),
                 qPrintable(boxes.lastPrompt()));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblStudent")), 8);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")), 0);
    }

    // A good file read, then a file that is no spreadsheet named and read: the refusal leaves no
    // preview, no mapping and no button to act on the first file; a check or an import reads the
    // file the box names, never the one read before; the report names the file and its sheet.
    void anImportReadsTheFileTheBoxNames()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        const QString good = write(QStringLiteral("期中.csv"), QStringLiteral("学号,语文\n1004,77\n").toUtf8());
        read(w, good);
        QCOMPARE(preview(w)->rowCount(), 2);
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期末"));
        read(w, write(QStringLiteral("成绩.xlsx"), QByteArray("\xD0\xCF\x11\xE0 a Word file", 16)));
        QCOMPARE(boxes.prompts().size(), 1);
        QVERIFY(!w->mapping().ok());
        QCOMPARE(preview(w)->rowCount(), 0);
        QVERIFY(!RequiredChild<QPushButton>(w, QStringLiteral("cmdCheck"))->isEnabled());
        QVERIFY(!RequiredChild<QPushButton>(w, QStringLiteral("cmdImport"))->isEnabled());
        QVERIFY(RequiredChild<QLabel>(w, QStringLiteral("lblHeading"))->text().contains(QStringLiteral("成绩.xlsx")));
        QVERIFY(markOf(4, 1, 2).isNull());

        // Another good file named but not read: the import reads it and shows it first.
        read(w, good);
        const QString other = write(QStringLiteral("期末.csv"), QStringLiteral("学号,语文\n1004,66\n").toUtf8());
        RequiredChild<QLineEdit>(w, QStringLiteral("txtFile"))->setText(other);
        press(w, "cmdImport");
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("已读取文件框中的“期末.csv”")));
        QVERIFY(markOf(4, 1, 2).isNull());
        QCOMPARE(text(preview(w), 1, 1), QStringLiteral("66"));
        // Changed on disk since it was read: read again, not imported.
        write(QStringLiteral("期末.csv"), QStringLiteral("学号,语文\n1004,55\n").toUtf8());
        press(w, "cmdImport");
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("在读取之后改过了")));
        QCOMPARE(text(preview(w), 1, 1), QStringLiteral("55"));
        press(w, "cmdImport");
        QCOMPARE(markOf(4, 1, 2).toDouble(), 55.0);
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("文件“期末.csv”，读取的工作表：期末")),
                 qPrintable(boxes.lastPrompt()));
    }

    // One sheet per class: the other sheets of the same columns are offered and read with the
    // first in one import, each named; a sheet of other columns is named as left.
    void sheetsOfTheSameColumnsAreReadTogether()
    {
        ScriptedMessages boxes;
        const QString path = m_dir.filePath(QStringLiteral("期末.xlsx"));
        const TestSheets::Row heading { QStringLiteral("学号"), QStringLiteral("姓名"), QStringLiteral("语文") };
        QVERIFY(TestSheets::WriteXlsx(
            path,
            { { QStringLiteral("说明"), { { QStringLiteral("期末成绩，每班一张表") } } },
              { QStringLiteral("一班"), { heading, { QStringLiteral("1001"), QStringLiteral("张三"), 81 } } },
              { QStringLiteral("二班"),
                { { QStringLiteral("初一二班") },
                  heading,
                  { QStringLiteral("1004"), QStringLiteral("赵六"), 82 } } } }));
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        read(w, path);
        choose(w, QStringLiteral("cboSheet"), QStringLiteral("一班"));
        auto* all = RequiredChild<QCheckBox>(w, QStringLiteral("chkAllSheets"));
        QVERIFY(all->isVisibleTo(w));
        QVERIFY(all->text().contains(QStringLiteral("二班")));
        QVERIFY(!all->text().contains(QStringLiteral("说明")));
        QVERIFY(RequiredChild<QLabel>(w, QStringLiteral("lblHeading"))
                    ->text()
                    .contains(QStringLiteral("读取工作表“一班”")));
        all->setChecked(true);
        choose(w, QStringLiteral("cboExam"), QStringLiteral("期末"));
        boxes.answer(MessageAnswer::Yes); // 1001's 88 replaced
        choose(w, QStringLiteral("cboOnExisting"), QStringLiteral("用表中的成绩替换"));
        press(w, "cmdImport");
        QCOMPARE(markOf(1, 1, 2).toDouble(), 81.0);
        QCOMPARE(markOf(4, 1, 2).toDouble(), 82.0);
        QVERIFY2(boxes.lastPrompt().contains(QStringLiteral("读取的工作表：一班、二班；没有读取的工作表：说明")),
                 qPrintable(boxes.lastPrompt()));
    }

    // An exam typed that the school has not: the import offers to make it, as 新建缺少的名称.
    void aNewExamIsOfferedToBeMade()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        read(w, write(QStringLiteral("月考.csv"), QStringLiteral("学号,语文\n1004,77\n").toUtf8()));
        auto* exam = RequiredChild<QComboBox>(w, QStringLiteral("cboExam"));
        exam->setEditText(QStringLiteral("十月月考"));
        boxes.answer(MessageAnswer::No);
        press(w, "cmdImport");
        QCOMPARE(boxes.lastPrompt(), QStringLiteral("还没有名为“十月月考”的考试。要在导入时新建这个考试吗？"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExamInfo WHERE 考试名称 = '十月月考'")), 0);
        boxes.answer(MessageAnswer::Yes);
        press(w, "cmdImport");
        QVERIFY(RequiredChild<QCheckBox>(w, QStringLiteral("chkCreateMissing"))->isChecked());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExamInfo WHERE 考试名称 = '十月月考'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM tblExam e JOIN tblExamInfo i ON i.ID = e.ExamID "
                                      "WHERE i.考试名称 = '十月月考' AND e.Mark = 77")),
                 1);
    }

    // The template: the headings the import reads, the school's subjects among them for marks;
    // read back, it is a sheet the import takes.
    void theTemplateHasTheHeadingsTheImportReads()
    {
        ScriptedMessages boxes;
        OutsideWorldScope world;
        QString saved;
        world->saveFileName = [&](QWidget*, const QString&, const QString& proposed, const QString&) {
            saved = m_dir.filePath(QFileInfo(proposed).fileName());
            return saved;
        };
        ImportWindow* w = open(QStringLiteral("frmImportMarks"));
        press(w, "cmdTemplate");
        QVERIFY(saved.endsWith(QStringLiteral("成绩导入模板.xlsx")));
        QVERIFY(boxes.lastPrompt().startsWith(QStringLiteral("模板已保存到")));
        read(w, saved);
        QVERIFY(w->mapping().has(Import::Field::StudentNo) && w->mapping().has(Import::Field::Name));
        QVERIFY(w->mapping().hasSubject(QStringLiteral("语文")) && w->mapping().hasSubject(QStringLiteral("数学")));
    }

    void aFileThatCannotBeReadIsSaidSo()
    {
        ScriptedMessages boxes;
        ImportWindow* w = open(QStringLiteral("frmImportStudents"));
        read(w, write(QStringLiteral("a.xlsx"), QByteArray("PK\x03\x04 broken", 11)));
        QCOMPARE(boxes.prompts().size(), 1);
        QVERIFY(!w->mapping().ok());
        QVERIFY(!RequiredChild<QPushButton>(w, QStringLiteral("cmdImport"))->isEnabled());
    }
};

QTEST_MAIN(TestImportWindow)
#include "tst_importwindow.moc"
