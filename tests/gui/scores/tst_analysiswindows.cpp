// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/analysis/AnalysisKinds.h"
#include "core/analysis/WorkTables.h"
#include "core/app/Session.h"
#include "core/data/Database.h"
#include "core/data/RecordSetLoader.h"
#include "core/data/SchemaCheck.h"
#include "core/sheets/SheetFile.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/scores/AnalysisWindow.h"
#include "tests/support/AnalysisFixture.h"
#include "tests/support/MdiHost.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/SameRows.h"
#include "tests/support/ScoreWindowDriver.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/Unwritable.h"

#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Drives the four analysis windows over a fixture database the way a user would, and compares the
// grids, notes, working tables, exported sheets and message boxes with expected values. A test
// opens a window by its form name, picks a student or class in the left grid, types into the
// combos and clicks "统计" or "比对". Opening has two parts that matter to the timing of the checks:
// the working table is brought up to date before open() returns, while the rows of DgCj arrive
// later from a background read. Checks on those opening rows therefore wait, and checks on the
// working table do not. Database, session, window host and export hook are set up afresh by init()
// for each test and each data row.
const QString kDg = QStringLiteral("dg");

} // namespace

class TestAnalysisWindows : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Owns the opened windows. Tests replace it to close whatever is open and start again on the
    // same database.
    std::unique_ptr<MdiHost> m_host;
    // Paths handed to the openWorkbook hook, in order. Its size tells how many exports have been
    // made, so an export that must not happen shows as an unchanged size.
    QStringList m_exported;
    // Optional so that the scope begins in init() and ends in cleanup() instead of living as long
    // as the test object.
    std::optional<OutsideWorldScope> m_world;

    // Gives null when the window refuses to open, which the tests for a stopped rebuild, a failed
    // rebuild and a read-only file rely on.
    AnalysisWindow* open(const QString& name) { return m_host->open(AnalysisWindow::create(name)); }
    // The table name is joined into the statement, since a name cannot be a bound parameter; pass
    // only fixed names from the tests.
    static int count(const char* table)
    {
        return CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }

private slots:
    void init()
    {
        // The database comes first because the windows opened later read it through CurrentDb().
        // Qt Test runs init() before every data row too, so rows added or deleted by one row do
        // not reach the next.
        m_db = std::make_unique<TestDatabase>(AnalysisFixtureSql());
        // A default session first, so that nothing an earlier test left in it survives; then only
        // the user's name and level are filled in.
        session() = Session {};
        session().CurrentUserName = QStringLiteral("user");
        session().CurrentUserLevel = QStringLiteral("3"); // the analyses are open to everybody
        m_host = std::make_unique<MdiHost>();
        m_exported.clear();
        // The hook takes the place of opening the workbook: it notes the path and reports success,
        // so the tests can read the exported file themselves.
        m_world.emplace();
        (*m_world)->openWorkbook = [this](const QString& path) {
            m_exported << path;
            return true;
        };
    }
    void cleanup()
    {
        // Declared before the host is reset, so it is still there to take the questions that
        // closing windows ask.
        ScriptedMessages closing; // a combo left with an unlisted text asks as the window goes
        // The windows go before the database they were opened on.
        m_host.reset();
        m_world.reset();
        m_db.reset();
    }

    void controlsOfEachWindow_data()
    {
        // The flags student and subject say which optional controls a window has: lblStudent with
        // Check1, and usrSubject with its label. frmViewBjhz has the subject combo although its
        // totals take no account of it, as subjectDoesNotCountForClassTotals() checks.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("student");
        QTest::addColumn<bool>("subject");
        // Each window is titled as its menu item.
        QTest::newRow("frmViewExam") << "frmViewExam"
                                     << "学生成绩查询分析"
                                     << "为空者没有约束条件" << true << true;
        QTest::newRow("frmViewBjZf") << "frmViewBjZf"
                                     << "学生总成绩查询分析"
                                     << "总分排名分析" << true << false;
        QTest::newRow("frmViewBjPM") << "frmViewBjPM"
                                     << "班级单科成绩查询分析"
                                     << "总分排名分析" << false << true;
        QTest::newRow("frmViewBjhz") << "frmViewBjhz"
                                     << "班级总成绩查询分析"
                                     << "总分排名分析" << false << true;
    }
    void controlsOfEachWindow()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, heading);
        QFETCH(bool, student);
        QFETCH(bool, subject);
        // Put in place before the window opens, so the last check also covers boxes shown during
        // loading.
        ScriptedMessages boxes;
        AnalysisWindow* w = open(name);
        QVERIFY(w);
        const ScoreWindowDriver d(w);
        QCOMPARE(w->objectName(), name);
        QVERIFY(w->windowTitle().startsWith(caption));
        QCOMPARE(d.text(QStringLiteral("Label5")), heading);
        // Control names are plain ASCII and read as Latin-1; the captions are UTF-8 bytes and must
        // go through fromUtf8, or the Chinese text would not match.
        const QList<QPair<const char*, const char*>> captions { { "Label1", "年级" },
                                                                { "Label3", "班级" },
                                                                { "Command1", "筛选" },
                                                                { "Command2", "返回" },
                                                                { "isButton2", "打印明细" },
                                                                { "Label2(0)", "考试" },
                                                                { "isButton1", "统计" },
                                                                { "isButton3", "比对" },
                                                                { "Label2(2)", "比对的考试" },
                                                                { "txtNote", "" },
                                                                { "txtNote1", "" },
                                                                { "lblNote", "" },
                                                                { "isButton4", "导出学生列表" },
                                                                // The first student's row is current, and so chosen.
                                                                { "lblClass", "初一 一班" } };
        for (const auto& [control, text] : captions)
            QCOMPARE(d.text(QString::fromLatin1(control)), QString::fromUtf8(text));
        // Compared with the flag instead of merely verified, so a control that should be absent
        // fails the test as well.
        QCOMPARE(d.has(QStringLiteral("lblStudent")), student);
        QCOMPARE(d.has(QStringLiteral("Check1")), student);
        // Check1 is looked up only in the windows that have it. It starts unticked, which means
        // ranks within the class.
        if (student) {
            QCOMPARE(d.text(QStringLiteral("Check1")), QStringLiteral("年级统计"));
            QVERIFY(!d.child<QCheckBox>(QStringLiteral("Check1"))->isChecked());
        }
        QCOMPARE(d.has(QStringLiteral("usrSubject")), subject);
        QCOMPARE(d.has(QStringLiteral("Label2(1)")), subject);
        if (subject)
            QCOMPARE(d.text(QStringLiteral("Label2(1)")), QStringLiteral("科目"));
        // The exam analysed and the exam compared with are offered from the same list in the same
        // order.
        for (const char* combo : { "usrExam", "usrCombo1" })
            QCOMPARE(d.entries(QString::fromLatin1(combo)), (QStringList { "期中", "期末", "班级联考" }));
        QVERIFY(d.child<QPlainTextEdit>(QStringLiteral("txtNote"))->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn);
        QCOMPARE(d.rows(kDg), 8); // "返回" ran at load
        QVERIFY(boxes.boxes().isEmpty());
    }

    // Each window rebuilds its working table when it opens and shows the table's query.
    void loadRebuilds_data()
    {
        // rows is the count expected in the working table, shown the count in DgCj. frmViewExam
        // has no working table, hence the empty name; it shows all 24 marks of the fixture.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shown");
        QTest::newRow("frmViewExam: none") << "frmViewExam"
                                           << "" << 0 << 24;
        QTest::newRow("frmViewBjZf") << "frmViewBjZf"
                                     << "tblStudentHz" << 15 << 15;
        QTest::newRow("frmViewBjPM") << "frmViewBjPM"
                                     << "tblBjHz" << 12 << 12;
        QTest::newRow("frmViewBjhz") << "frmViewBjhz"
                                     << "tblBjZCJ" << 8 << 8;
    }
    void loadRebuilds()
    {
        QFETCH(QString, name);
        QFETCH(QString, table);
        QFETCH(int, rows);
        QFETCH(int, shown);
        // An outdated row goes into all three working tables before the window opens. The rebuild
        // must remove it: tblBjHz has to hold 12 rows afterwards, where 13 would mean that the new
        // rows were merely added to the old one.
        m_db->exec(QStringLiteral(
            "INSERT INTO tblStudentHz VALUES ('旧', 1, 1); INSERT INTO tblBjHz VALUES ('旧', '语文', 1, 1, 1, 1);"
            "INSERT INTO tblBjZCJ VALUES ('旧', 1, 1, 1);"));
        const ScoreWindowDriver d(open(name));
        if (!table.isEmpty())
            QCOMPARE(count(table.toLatin1().constData()), rows);
        // Waits, because the rows of DgCj are read in the background; the working table above
        // could be counted at once.
        QTRY_COMPARE(d.rows(QStringLiteral("DgCj")), shown);
        // Cell by cell and in order, the rows the window's statement gives (every mark: qryExam's).
        QString why;
        // The expected rows are read afresh with the kind's own opening statement, so equal counts
        // with wrong cells or a wrong order still fail. On a difference, why carries the text for
        // the failure message.
        QVERIFY2(SameRows(*d.grid(QStringLiteral("DgCj"))->recordSet(),
                          *CurrentDb().openRecordSet(AnalysisKindOfForm(name)->openingRows), &why),
                 qPrintable(why));
        // Without a working table there is no rebuild to test further.
        if (table.isEmpty())
            return;
        // Opened again on the same data, the window rebuilds nothing: a row put there by hand stays.
        m_host.reset();
        m_host = std::make_unique<MdiHost>();
        // The row put in by hand is a marker. For frmViewBjPM the table then holds 13 rows; a
        // needless rebuild on the next opening would bring it back to 12.
        m_db->exec(QStringLiteral("INSERT INTO %1 (考试名称) VALUES ('旧')").arg(table));
        open(name);
        QCOMPARE(count(table.toLatin1().constData()), rows + 1);
        // Marks entered while the window is open change nothing until it opens again.
        CurrentDb().execute(QStringLiteral("DELETE FROM tblExam"));
        QCOMPARE(count(table.toLatin1().constData()), rows + 1);
    }

    // A working table that is due is brought up to date beside the windows, with its progress
    // shown; stopped, the table stays as it was and the window does not open.
    void aDueRebuildRunsBesideTheWindowsAndCanBeStopped()
    {
        ScriptedMessages boxes;
        QList<ProgressPtr> tracked;
        // The display below captures this flag by reference, so changing it later switches the
        // installed callback from stopping a rebuild to letting it run.
        bool stop = true;
        QString told;
        // The rebuild's progress; the reading of DgCj's rows has one of its own, which cannot stop.
        BackgroundWork::installStatusDisplay({ [&](const ProgressPtr& p) {
                                                  // Reads of DgCj's rows are left out here, so the
                                                  // size of tracked counts rebuilds alone.
                                                  if (!p->state().stoppable)
                                                      return;
                                                  tracked << p;
                                                  if (stop)
                                                      p->requestStop();
                                              },
                                               [&](const QString& text) { told = text; },
                                               {} });
        // The callbacks hold references to tracked, stop and told. The guard is declared after
        // them and so runs first, and it also runs when a failed check returns early; otherwise
        // the display would keep references to dead variables.
        const auto uninstall = qScopeGuard([] { BackgroundWork::installStatusDisplay({}); });
        const QString marker = QStringLiteral("INSERT INTO tblBjHz VALUES ('旧', '语文', 1, 1, 1, 1)");
        m_db->exec(marker);
        QVERIFY(!open(QStringLiteral("frmViewBjPM")));
        QCOMPARE(tracked.size(), 1);
        // Still the marker row and nothing else: the stopped rebuild neither emptied the table nor
        // left part of its new rows.
        QCOMPARE(count("tblBjHz"), 1);
        // Stopping is told through the status text and not by a message box.
        QCOMPARE(told,
                 QStringLiteral("已停止更新汇总数据，“%1”没有打开。")
                     .arg(AnalysisKindOfForm(QStringLiteral("frmViewBjPM"))->caption));
        QVERIFY(boxes.boxes().isEmpty());

        // The stopped rebuild is still due, so the next opening starts a second one and this time
        // lets it finish.
        stop = false;
        QVERIFY(open(QStringLiteral("frmViewBjPM")));
        QCOMPARE(tracked.size(), 2);
        // 12 and not 13, so the marker row is gone.
        QCOMPARE(count("tblBjHz"), 12);
        // Current now: opened again, nothing runs beside the windows.
        m_host = std::make_unique<MdiHost>();
        QVERIFY(open(QStringLiteral("frmViewBjPM")));
        QCOMPARE(tracked.size(), 2);
    }

    // The same inputs as `veltrane-admin analyse`, the same notes.
    void notesOfTheSharedCases_data()
    {
        // The columns carry only a flag and an index; the test fetches the case again from the
        // same two functions. These must therefore give the same cases in the same order on every
        // call.
        QTest::addColumn<bool>("oddNames");
        QTest::addColumn<int>("index");
        for (const bool odd : { false, true }) {
            const auto cases = odd ? OddNameCases() : SharedAnalysisCases();
            for (int i = 0; i < cases.size(); ++i)
                QTest::newRow(qPrintable(cases[i].name)) << odd << i;
        }
    }
    void notesOfTheSharedCases()
    {
        QFETCH(bool, oddNames);
        QFETCH(int, index);
        const AnalysisCase c = (oddNames ? OddNameCases() : SharedAnalysisCases()).at(index);
        // The odd names need their own fixture in place of the one from init(). The old database
        // is released before the new one is built, and both happen before the window opens.
        if (oddNames) {
            m_db.reset();
            m_db = std::make_unique<TestDatabase>(OddNamesFixtureSql());
        }
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open(AnalysisKindOfTool(c.kind)->formName));
        // The beginning of the kind decides how the choice is made: a student by number with the
        // scope tick, or a class by grade and name.
        const bool student = c.kind.startsWith(QLatin1String("student"));
        d.pickRow(kDg, student ? d.rowOfStudent(kDg, c.studentNo) : d.rowOfClass(kDg, c.grade, c.klass));
        if (student)
            d.tick(c.wholeGrade);
        d.type(QStringLiteral("usrExam"), c.exam);
        if (!c.subject.isEmpty())
            d.type(QStringLiteral("usrSubject"), c.subject);
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.text(QStringLiteral("txtNote")), c.note);
        // "统计" fills only the first note; the second stays empty until "比对".
        QCOMPARE(d.text(QStringLiteral("txtNote1")), QString());
        // Cases without an exam to compare with end at the first note.
        if (!c.compare.isEmpty()) {
            d.type(QStringLiteral("usrCombo1"), c.compare);
            d.click(QStringLiteral("isButton3"));
            QCOMPARE(d.text(QStringLiteral("txtNote1")), c.compareNote);
            QCOMPARE(d.text(QStringLiteral("lblNote")), c.change);
            QCOMPARE(d.text(QStringLiteral("txtNote")), c.note); // "比对" does not run "统计" again
        }
        QVERIFY(boxes.boxes().isEmpty());
    }

    void resultGridShowsTheSelection()
    {
        // The class picked does not narrow the grid: 一班 is chosen, yet three classes are listed in
        // order of rank, with 二班 ahead of it. Column 2 holds the class name.
        const ScoreWindowDriver d(open(QStringLiteral("frmViewBjPM")));
        d.pickRow(kDg, d.rowOfClass(kDg, QStringLiteral("初一"), QStringLiteral("一班")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("数学"));
        d.click(QStringLiteral("isButton1"));
        const RecordSetPtr rs = d.grid(QStringLiteral("DgCj"))->recordSet();
        QCOMPARE(rs->RecordCount(), 3);
        QCOMPARE(rs->textAt(0, 2), QStringLiteral("二班"));
        QCOMPARE(rs->textAt(1, 2), QStringLiteral("一班"));
        QCOMPARE(rs->textAt(2, 2), QStringLiteral("三班"));
        // Empty combos: no rows, an empty note.
        d.type(QStringLiteral("usrSubject"), QString());
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.text(QStringLiteral("txtNote")), QString());
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 0);
    }

    // The rows DgCj shows when the window opens are read in the background; an analysis made
    // before they arrive is not replaced by them.
    void analysisBeforeTheOpeningRowsStays()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewBjPM")));
        // Without a read still under way the test would prove nothing, so this is checked before
        // the analysis is made.
        QVERIFY(d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading());
        d.pickRow(kDg, d.rowOfClass(kDg, QStringLiteral("初一"), QStringLiteral("一班")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("数学"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 3);
        // Once loading has ended, the opening rows have had their chance to arrive. Had they
        // replaced the analysis, DgCj would show 12 rows instead of 3.
        QTRY_VERIFY(!d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading());
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 3);
    }

    // A filter that lists nobody chooses nobody: a student window then does nothing, a class
    // window empties its notes.
    void nothingChosenInAStudentWindow()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewExam")));
        // Both names are offered by the combos, but the fixture has no student in this pair of
        // grade and class.
        d.type(QStringLiteral("usrYear"), QStringLiteral("初二"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
        d.click(QStringLiteral("Command1"));
        QCOMPARE(d.rows(kDg), 0);
        QCOMPARE(d.text(QStringLiteral("lblStudent")), QString());
        // All three choices are made, so the missing student is the only reason left for the
        // buttons to do nothing.
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("语文"));
        d.type(QStringLiteral("usrCombo1"), QStringLiteral("期末"));
        d.click(QStringLiteral("isButton1"));
        d.click(QStringLiteral("isButton3"));
        QCOMPARE(d.text(QStringLiteral("txtNote")), QString());
        QCOMPARE(d.text(QStringLiteral("txtNote1")), QString());
        QCOMPARE(d.text(QStringLiteral("lblNote")), QString());
        // The 24 opening rows are still there: the click on "统计" did not replace them with an
        // empty result.
        QTRY_COMPARE(d.rows(QStringLiteral("DgCj")), 24);
    }

    void nothingChosenInAClassWindow()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewBjhz")));
        d.type(QStringLiteral("usrYear"), QStringLiteral("初二"));
        d.type(QStringLiteral("usrClass"), QStringLiteral("二班"));
        d.click(QStringLiteral("Command1"));
        QCOMPARE(d.text(QStringLiteral("lblClass")), QString());
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrCombo1"), QStringLiteral("期末"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.text(QStringLiteral("txtNote")), QString());
        // Unlike the student window, a class window still writes a rank change here: with both
        // notes empty it says "前进0名" instead of leaving lblNote blank.
        d.click(QStringLiteral("isButton3"));
        QCOMPARE(d.text(QStringLiteral("txtNote1")), QString());
        QCOMPARE(d.text(QStringLiteral("lblNote")), QStringLiteral("前进0名"));
        QTRY_COMPARE(d.rows(QStringLiteral("DgCj")), 8); // left as it was
    }

    void compareBeforeStatistics()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewExam")));
        // usrExam is left alone and "统计" is not clicked, so the first note has no rank to compare
        // with. The second note is still written, and the change comes out as 0.
        d.pickRow(kDg, d.rowOfStudent(kDg, QStringLiteral("1003")));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("语文"));
        d.type(QStringLiteral("usrCombo1"), QStringLiteral("期末"));
        d.click(QStringLiteral("isButton3"));
        QVERIFY(d.text(QStringLiteral("txtNote1")).endsWith(QStringLiteral("班级排名:1")));
        QCOMPARE(d.text(QStringLiteral("txtNote")), QString());
        QCOMPARE(d.text(QStringLiteral("lblNote")), QStringLiteral("前进0名"));
    }

    // The rank change looks for the label of the scope ticked now, in both notes.
    void scopeChangedBetweenTheTwo()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewExam")));
        d.pickRow(kDg, d.rowOfStudent(kDg, QStringLiteral("1003")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("语文"));
        d.type(QStringLiteral("usrCombo1"), QStringLiteral("期末"));
        d.click(QStringLiteral("isButton1"));
        // Ticked after "统计", so txtNote still ranks within the class while the comparison ranks
        // within the grade.
        d.tick(true);
        d.click(QStringLiteral("isButton3"));
        QVERIFY(d.text(QStringLiteral("txtNote")).endsWith(QStringLiteral("班级排名:3")));
        QVERIFY(d.text(QStringLiteral("txtNote1")).endsWith(QStringLiteral("年级排名:1")));
        // The label looked for is now "年级排名". Only txtNote1 has it, because txtNote ends in
        // "班级排名:3"; with one rank missing the result is 0, not 3 - 1 = 2.
        QCOMPARE(d.text(QStringLiteral("lblNote")), QStringLiteral("前进0名"));
        // A note edited by hand is read as it stands.
        d.child<NoteBox>(QStringLiteral("txtNote"))->setText(QStringLiteral("年级排名:4"));
        d.click(QStringLiteral("isButton3"));
        QCOMPARE(d.text(QStringLiteral("lblNote")), QStringLiteral("前进3名"));
    }

    void subjectDoesNotCountForClassTotals()
    {
        const ScoreWindowDriver d(open(QStringLiteral("frmViewBjhz")));
        d.pickRow(kDg, d.rowOfClass(kDg, QStringLiteral("初一"), QStringLiteral("二班")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.click(QStringLiteral("isButton1"));
        const QString note = d.text(QStringLiteral("txtNote"));
        // Lines of a note are separated by \r\n, so a check that spans two lines has to spell out
        // both characters.
        QVERIFY(note.endsWith(QStringLiteral("总分数:322\r\n排名:2")));
        // Choosing a subject and analysing again must leave the note exactly as it was, total 322
        // and rank 2 included.
        d.type(QStringLiteral("usrSubject"), QStringLiteral("数学"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.text(QStringLiteral("txtNote")), note);
    }

    // "打印明细" exports the result the user is looking at, "导出学生列表" the panel's students:
    // each what its grid shows, under its headings, without the key columns.
    void exportTakesWhatIsShown()
    {
        ScriptedMessages boxes;
        const ScoreWindowDriver d(open(QStringLiteral("frmViewBjPM")));
        d.pickRow(kDg, d.rowOfClass(kDg, QStringLiteral("初一"), QStringLiteral("一班")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("数学"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 3);
        d.click(QStringLiteral("isButton2"));
        QCOMPARE(m_exported.size(), 1);
        // Reads an exported file back and gives at most its first two rows, cells joined by "|":
        // the headings and, if there is one, the first data row.
        const auto firstRows = [](const QString& path) {
            const SheetFile::Opened opened = SheetFile::open(path);
            QStringList rows;
            const Sheet sheet = opened.reader->readFirst().sheet;
            for (int r = 0; r < std::min(2, sheet.rowCount()); ++r) {
                QStringList cells;
                for (const SheetCell& c : sheet.rows[r])
                    cells << c.text;
                rows << cells.join(u'|');
            }
            return rows;
        };
        // The first data row is 二班, the top rank, although 一班 is the class picked. Its figures fit
        // two marks: 177 / 2 = 88.5.
        QCOMPARE(
            firstRows(m_exported[0]),
            (QStringList { "名次|年级名称|班级名称|考试名称|科目|平均分|总分", "1|初一|二班|期中|数学|88.5|177" }));
        d.click(QStringLiteral("isButton4"));
        QCOMPARE(m_exported.size(), 2);
        // value(0) gives an empty text when the sheet has no rows, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(firstRows(m_exported[1]).value(0).startsWith(QStringLiteral("年级名称|班级名称|学号|姓名")));
        // An analysis without rows leaves nothing to export.
        d.type(QStringLiteral("usrExam"), QStringLiteral("期终"));
        d.click(QStringLiteral("isButton1"));
        QCOMPARE(d.rows(QStringLiteral("DgCj")), 0);
        d.click(QStringLiteral("isButton2"));
        QCOMPARE(m_exported.size(), 2);
        QVERIFY(boxes.boxes().isEmpty());
    }

    // A copy of the school on a CD: with the working tables built from its data the windows
    // open and analyse without writing; where a mark changed since, the window says that the
    // file may only be read and stays closed.
    void fileThatMayOnlyBeRead_data()
    {
        QTest::addColumn<bool>("changedSince");
        QTest::newRow("unchanged") << false;
        QTest::newRow("a mark changed since") << true;
    }
    void fileThatMayOnlyBeRead()
    {
        QFETCH(bool, changedSince);
        // Builds the table behind frmViewBjPM while the file can still be written. The second data
        // row then changes a mark, which makes that table due again.
        WorkTables::Refresh(CurrentDb(), WorkTables::Table::ClassSubjects);
        if (changedSince)
            CurrentDb().execute(QStringLiteral("UPDATE tblExam SET Mark = 60 WHERE ID = 1"));
        // Closed before the file is locked, so that the windows work on a connection opened when
        // the file could already only be read.
        CloseDatabase();
        const Unwritable lock(m_db->path());
        // Some users can write to a file whatever its permissions say; the test then has nothing
        // to show and is skipped.
        if (!lock.locked())
            QSKIP("this machine cannot make a file unwritable for this user");
        UseDatabaseFile(m_db->path());
        ScriptedMessages boxes;
        AnalysisWindow* w = open(QStringLiteral("frmViewBjPM"));
        if (changedSince) {
            QVERIFY(!w);
            // One box gives both parts: what failed at its beginning, and the reason, that the
            // file allows reading only, further on.
            QCOMPARE(boxes.boxes().size(), 1);
            QVERIFY2(boxes.lastPrompt().startsWith(QStringLiteral("更新分析所需的汇总数据失败"))
                         && boxes.lastPrompt().contains(QStringLiteral("只允许读取")),
                     qPrintable(boxes.lastPrompt()));
            return;
        }
        QVERIFY(w);
        const ScoreWindowDriver d(w);
        d.pickRow(kDg, d.rowOfClass(kDg, QStringLiteral("初一"), QStringLiteral("一班")));
        d.type(QStringLiteral("usrExam"), QStringLiteral("期中"));
        d.type(QStringLiteral("usrSubject"), QStringLiteral("数学"));
        d.click(QStringLiteral("isButton1"));
        // The rank agrees with resultGridShowsTheSelection(), where 一班 comes second in 数学.
        QVERIFY(d.text(QStringLiteral("txtNote")).endsWith(QStringLiteral("排名:2")));
        // The background read is awaited first, so that the check for boxes covers it too.
        QTRY_VERIFY(!d.child<RecordSetLoader>(QStringLiteral("DgCjLoader"))->isLoading());
        QVERIFY(boxes.boxes().isEmpty());
    }

    void rebuildFailureRefusesToOpen()
    {
        // The trigger aborts any insert into tblBjHz with the text "refused", which makes the
        // rebuild fail while the database is otherwise usable.
        m_db->exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON tblBjHz BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        // The name must be the trigger's own, since the trigger is not part of the normal schema.
        Schema::TolerateForTesting(QStringLiteral("refuse"));
        ScriptedMessages boxes;
        QVERIFY(!open(QStringLiteral("frmViewBjPM")));
        QCOMPARE(boxes.boxes().size(), 1);
        // The engine's own words reach the user inside the single message box.
        QVERIFY(boxes.lastPrompt().contains(QStringLiteral("refused")));
    }
};

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestAnalysisWindows)
#include "tst_analysiswindows.moc"
