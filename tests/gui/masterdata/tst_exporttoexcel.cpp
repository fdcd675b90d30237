// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/data/Workbook.h"
#include "core/sheets/SheetFile.h"
#include "gui/controls/BackgroundWork.h"
#include "gui/controls/DataGrid.h"
#include "gui/controls/ExportToExcel.h"
#include "gui/controls/Messages.h"
#include "tests/support/OutsideWorldScope.h"
#include "tests/support/ScriptedMessages.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ZipMember.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// The number of rows in the first sheet of a workbook.
int sheetRows(const QString& file)
{
    // Counts the opening row tags in the sheet's XML, heading row included. An empty member gives
    // -1 instead of 0, so a workbook whose sheet cannot be found fails any comparison with an
    // expected row count.
    const QByteArray xml = ZipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    return xml.isEmpty() ? -1 : int(xml.count("<row "));
}

// A grid over the rows, as a window shows them, and its export.
void exportOf(const RecordSetPtr& rs, DataGrid* grid = nullptr)
{
    // With no grid passed, a local one carries the rows, and with neither argument the export gets
    // a grid that was never given a record set. A grid passed with null rows keeps the record set
    // and current row it already has.
    DataGrid own;
    DataGrid* g = grid ? grid : &own;
    if (rs)
        g->setRecordSet(rs);
    ExportGrid(g);
}

} // namespace

// Each test exports from a fresh database into a temporary folder of its own, with the program
// that would show the workbook replaced by a hook. The tests then compare three traces: the paths
// the hook was given, the .xlsx files left in the folder, and the message boxes shown.
class TestExportToExcel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_temp;
    QStringList m_opened;
    bool m_openerSucceeds = true;
    // Optional so that init can start a new scope for each test and cleanup can end it before the
    // folder and database go.
    std::optional<OutsideWorldScope> m_world;

    QStringList workbooksInTemp() const
    {
        return QDir(m_temp->path()).entryList({ QStringLiteral("*.xlsx") }, QDir::Files);
    }
    RecordSetPtr students() const
    {
        return CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent WHERE ClassID = 1 AND YearID = 1"));
    }

private slots:
    void init()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::smallSchoolSql());
        // The temporary folder of this test alone.
        m_temp = std::make_unique<QTemporaryDir>();
        // On Unix, Qt takes its temporary path from TMPDIR, so setting it sends the export's files
        // into this test's folder, where they can be counted.
        qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
        m_opened.clear();
        // One test object serves all the slots, so a false left by an earlier test would carry
        // over.
        m_openerSucceeds = true;
        m_world.emplace();
        (*m_world)->openWorkbook = [this](const QString& path) {
            // The path is recorded before the result is returned, so a failed opening still shows
            // which file was meant.
            m_opened << path;
            return m_openerSucceeds;
        };
    }
    void cleanup()
    {
        m_world.reset();
        // Unset before the folder is deleted: init creates the next QTemporaryDir while TMPDIR
        // still has its old value, and that must not name a removed folder.
        qunsetenv("TMPDIR");
        m_temp.reset();
        m_db.reset();
    }

    void emptyResultDoesNothing()
    {
        ScriptedMessages boxes;
        // Three kinds of nothing to export: a query with no rows, a grid without a record set, and
        // no grid at all. None may open a file, show a box or leave a workbook.
        exportOf(CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent WHERE ID < 0")));
        exportOf(nullptr);
        ExportGrid(nullptr);
        QVERIFY(m_opened.isEmpty());
        QVERIFY(boxes.boxes().isEmpty());
        QVERIFY(workbooksInTemp().isEmpty());
    }

    void eachPressOpensItsOwnWorkbook()
    {
        ScriptedMessages boxes;
        auto rs = students();
        DataGrid grid;
        grid.setRecordSet(rs);
        // Moves off the first row, so that an export which walked the shared record set and left
        // it elsewhere would show in the position check at the end.
        rs->MoveNext();
        exportOf(nullptr, &grid);
        exportOf(nullptr, &grid);
        QCOMPARE(m_opened.size(), 2);
        QVERIFY(m_opened[0] != m_opened[1]);
        for (const QString& path : std::as_const(m_opened)) {
            QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
            QVERIFY(path.startsWith(m_temp->path()));
            // One heading row and the three students of the class.
            QCOMPARE(sheetRows(path), 1 + 3);
        }
        QCOMPARE(workbooksInTemp().size(), 2);
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(rs->AbsolutePosition(), 1); // the grid's current row stays
    }

    // What the grid shows, under its headings: no key columns, a key shown as its name as that
    // name, numbers as numbers, the rows in the grid's order.
    void theGridAsItIsShown()
    {
        ScriptedMessages boxes;
        DataGrid grid;
        // ClassID is a key column, yet it is exported because it has a display text here; ID and
        // YearID have none and are missing from the expected rows.
        grid.recordSetModel()->setDisplayOverride(QStringLiteral("ClassID"), [](const QVariant& id) {
            return id.toInt() == 1 ? QStringLiteral("一班") : QStringLiteral("二班");
        });
        grid.recordSetModel()->setHeading(QStringLiteral("ClassID"), QStringLiteral("班级"));
        grid.setRecordSet(CurrentDb().openRecordSet(
            QStringLiteral("SELECT ID, 学号, 名字, 年龄, ClassID, YearID FROM tblStudent ORDER BY 学号 DESC")));
        ExportGrid(&grid);
        QCOMPARE(m_opened.size(), 1);
        const SheetFile::Opened opened = SheetFile::open(m_opened[0]);
        QVERIFY2(opened.ok(), qPrintable(opened.error));
        const Sheet sheet = opened.reader->readFirst().sheet;
        QStringList rows;
        for (const auto& row : sheet.rows) {
            QStringList cells;
            for (const SheetCell& c : row)
                cells << c.text;
            rows << cells.join(u'|');
        }
        QCOMPARE(rows.mid(0, 3), (QStringList { "学号|姓名|年龄|班级", "2001|钱七|14|一班", "1004|赵六|13|二班" }));
        // Row 1 is the first student and column 2 the age. The joined text above would read 14 for
        // a text cell too, so the kind is checked separately.
        QCOMPARE(sheet.rows[1][2].kind, SheetCell::Kind::Number);
        QVERIFY(boxes.boxes().isEmpty());
    }

    void noProgramForWorkbooksSaysWhereTheFileIs()
    {
        ScriptedMessages boxes;
        m_openerSucceeds = false;
        exportOf(students());
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(boxes.boxes().size(), 1);
        QCOMPARE(boxes.lastStyle(), MessageStyle::Information);
        QVERIFY(boxes.lastPrompt().contains(QDir::toNativeSeparators(m_opened[0])));
        QVERIFY(QFile::exists(m_opened[0]));
    }

    void rowsPastTheSheetAreCountedInAMessage()
    {
        ScriptedMessages boxes;
        // 32770 rows are asked for and 32766 fit below the heading, so 4 are left out; heading and
        // rows together make 32767. The spaces around the 4 in the check keep it from matching a
        // digit inside another number.
        exportOf(CurrentDb().openRecordSet(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32770) SELECT i, 'x' FROM n")));
        QCOMPARE(boxes.boxes().size(), 1);
        const QString prompt = boxes.lastPrompt();
        // The heading row is one of the sheet's rows.
        QVERIFY2(prompt.contains(QStringLiteral("32770")) && prompt.contains(QStringLiteral("32766"))
                     && prompt.contains(QStringLiteral(" 4 ")),
                 qPrintable(prompt));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(sheetRows(m_opened[0]), Workbook::MaxRows);
    }

    // The export runs beside the window and tells its progress; stopped, it leaves no workbook
    // and opens nothing.
    void aStoppedExportLeavesNoWorkbook()
    {
        ScriptedMessages boxes;
        QString told;
        QList<ProgressPtr> tracked;
        BackgroundWork::installStatusDisplay({ [&](const ProgressPtr& p) {
                                                  tracked << p;
                                                  // The stop is requested as soon as the work is
                                                  // handed to the display, before the export can
                                                  // finish.
                                                  p->requestStop();
                                              },
                                               [&](const QString& text) { told = text; },
                                               {} });
        exportOf(students());
        // The callbacks hold references to this function's locals. They are removed before the
        // first check, because a failing QCOMPARE returns at once and would leave them installed.
        BackgroundWork::installStatusDisplay({});
        QCOMPARE(tracked.size(), 1);
        QVERIFY(tracked.front()->state().stoppable);
        QCOMPARE(told, QStringLiteral("导出已取消，没有留下工作簿。"));
        QVERIFY(m_opened.isEmpty());
        QVERIFY(workbooksInTemp().isEmpty());
        QVERIFY(boxes.boxes().isEmpty());
    }

    void failedWriteIsReportedAndOpensNothing_data()
    {
        QTest::addColumn<bool>("noTempFolder");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("said");
        QTest::newRow("no temporary folder") << true << "SELECT * FROM tblStudent"
                                             << "临时文件夹";
        // SQLite's printf repeats the character to the given precision, making one cell of 40000
        // characters, over the 32767 that the message must name.
        QTest::newRow("text too long for a cell") << false << "SELECT printf('%.*c', 40000, 'x')"
                                                  << "32767";
    }

    void failedWriteIsReportedAndOpensNothing()
    {
        QFETCH(bool, noTempFolder);
        QFETCH(QString, sql);
        QFETCH(QString, said);
        ScriptedMessages boxes;
        // Neither level of this path exists, so no file can be created there. It replaces the
        // value init set, and init sets it afresh for the next data row.
        if (noTempFolder)
            qputenv("TMPDIR", QFile::encodeName(m_temp->filePath(QStringLiteral("missing/folder"))));
        exportOf(CurrentDb().openRecordSet(sql));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(boxes.boxes().size(), 1);
        QVERIFY2(boxes.lastPrompt().contains(said), qPrintable(boxes.lastPrompt()));
        QVERIFY(workbooksInTemp().isEmpty());
        QVERIFY(QDir().entryList({ QStringLiteral("*.xlsx") }).isEmpty()); // nothing lands in the working folder
    }
};

QTEST_MAIN(TestExportToExcel)
#include "tst_exporttoexcel.moc"
