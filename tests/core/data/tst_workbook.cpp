// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/Progress.h"
#include "core/data/Database.h"
#include "core/data/Workbook.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/ZipMember.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

namespace {

// The first worksheet of a written workbook, read back from its XML.
struct Sheet
{
    // Everything stays text as it stands in the XML; a test that needs a number converts it
    // itself.
    struct Cell
    {
        QString type; // "n" number, "inlineStr" / "s" / "str" texts
        QString value;
        QString format; // number format of the cell's style; empty for the general format
    };
    // Each c element makes an entry, so a cell that was left out differs from one that was written
    // without a value.
    QHash<QString, Cell> cells; // by reference, "A1"
    // Both extents grow only with cells that are present, and stay 0 for an empty sheet.
    int lastRow = 0;
    int lastColumn = 0; // 1-based

    bool has(const QString& ref) const { return cells.contains(ref); }
    // A missing reference gives a cell of empty texts, not an error, so absence has to be checked
    // with has().
    Cell at(const QString& ref) const { return cells.value(ref); }
};

// Reads the leading capitals as a number in base 26 whose digits run from A = 1 to Z = 26: L3
// gives 12, AB7 gives 1 * 26 + 2 = 28. It stops at the first character that is no letter.
int columnNumber(const QString& ref)
{
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        n = n * 26 + (c.unicode() - u'A' + 1);
    }
    return n;
}

// Reads the styles first, because a cell names its format only through two steps: its style index
// picks an entry of styleFormats, and the id found there picks the code. With ids 0 and 164 in the
// list, style 1 leads to 164 and on to the code stored for it. Built-in formats have no numFmt
// element, so they come out empty here like the general format.
Sheet readSheet(const QString& file)
{
    // Styles: cell style index -> number format id -> format code.
    QHash<int, QString> formatCodes;
    QList<int> styleFormats;
    QXmlStreamReader styles(ZipMember(file, QStringLiteral("xl/styles.xml")));
    // xf elements also occur under cellStyleXfs, while the index in a cell counts only those under
    // cellXfs. Without this flag the indexes would be shifted.
    bool inCellXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        if (styles.isStartElement() && styles.name() == u"numFmt")
            formatCodes.insert(styles.attributes().value(QLatin1String("numFmtId")).toInt(),
                               styles.attributes().value(QLatin1String("formatCode")).toString());
        else if (styles.isStartElement() && styles.name() == u"cellXfs")
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == u"cellXfs")
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == u"xf")
            styleFormats << styles.attributes().value(QLatin1String("numFmtId")).toInt();
    }

    Sheet sheet;
    const QByteArray xml = ZipMember(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    QXmlStreamReader r(xml);
    QString ref;
    Sheet::Cell cell;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == u"c") {
            ref = r.attributes().value(QLatin1String("r")).toString();
            // Cleared for each cell, since one without a value would otherwise keep that of the
            // cell before it.
            cell = {};
            // The format lets a writer omit the type of a numeric cell, so a missing attribute
            // means n.
            cell.type = r.attributes().hasAttribute(QLatin1String("t"))
                ? r.attributes().value(QLatin1String("t")).toString()
                : QStringLiteral("n");
            // A cell without a style reads as 0, the first entry. value() also accepts an index
            // beyond the list and then gives id 0.
            const int style = r.attributes().value(QLatin1String("s")).toInt();
            cell.format = formatCodes.value(styleFormats.value(style));
        } else if (r.isStartElement() && (r.name() == u"v" || r.name() == u"t")) {
            // Numbers stand in v and inline texts in t, which lies deeper but still inside the
            // cell, so one branch serves both. For type s the value would be an index into the
            // shared strings, which are not looked up here.
            cell.value = r.readElementText();
        } else if (r.isEndElement() && r.name() == u"c") {
            // Stored at the end tag, when the value has been read.
            sheet.cells.insert(ref, cell);
            sheet.lastColumn = std::max(sheet.lastColumn, columnNumber(ref));
            // Static, so that the pattern is compiled once and not again for each of many thousand
            // cells. From L3 it captures 3.
            static const QRegularExpression digits(QStringLiteral("\\d+$"));
            sheet.lastRow = std::max(sheet.lastRow, digits.match(ref).captured().toInt());
        }
    }
    return sheet;
}

} // namespace

// The tests write a record set with Workbook::write and, where a file results, read it back from
// its XML, so that the report of the writer is not the only witness. The database is new for each
// test, but m_out lasts as long as the object: out.xlsx is written over by one test after another,
// so a test that expects no file has to use a name of its own.
class TestWorkbook : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_out;

    QString target(const QString& name = QStringLiteral("out.xlsx")) const { return m_out.filePath(name); }

    // Three students of 初一 一班 with every column filled, but 王五 has no date of birth.
    static QString fullStudentsSql()
    {
        // The ID is joined on as text, which gives each student different values: for ID 3 the
        // address is 北京路3号, the text expected in G3 below.
        return TestDatabase::smallSchoolSql() + QStringLiteral(R"SQL(
UPDATE tblStudent SET 联系电话 = '1390000' || ID, 家庭地址 = '北京路' || ID || '号', 民族 = '汉', 籍贯 = '江苏'
 WHERE ID <= 3;
)SQL");
    }

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(fullStudentsSql()); }
    void cleanup() { m_db.reset(); }

    void threeStudentsFillA1ToL3WithTypedCells()
    {
        auto rs = CurrentDb().openRecordSet(
            QStringLiteral("SELECT * FROM tblStudent WHERE ClassID = 1 AND YearID = 1 ORDER BY ID"));
        QCOMPARE(rs->RecordCount(), 3);
        // Twelve fields fill columns A to L, so the loops below visit 3 * 12 = 36 cells and expect
        // 35 of them to be there.
        QCOMPARE(rs->FieldCount(), 12);

        const Workbook::Report report = Workbook::write(*rs, target());
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.rowsWritten, 3);
        QCOMPARE(report.rowsNotWritten, 0);

        const Sheet sheet = readSheet(target());
        // No heading row, nothing past row 3 or column L.
        QCOMPARE(sheet.lastRow, 3);
        QCOMPARE(sheet.lastColumn, 12);
        for (int r = 1; r <= 3; ++r) {
            for (QChar c = u'A'; c <= u'L'; c = QChar(c.unicode() + 1)) {
                const QString ref = QString(c) + QString::number(r);
                // J is the date of birth and row 3 is 王五, whose date is null.
                if (ref == QStringLiteral("J3"))
                    QVERIFY2(!sheet.has(ref), "a null date of birth leaves its cell empty");
                else
                    QVERIFY2(sheet.has(ref), qPrintable(ref));
            }
        }
        // Texts stay texts, also a number typed as text such as the student number.
        QCOMPARE(sheet.at(QStringLiteral("B1")).value, QStringLiteral("1001"));
        // Any of the text types will do; only a numeric cell would be wrong, since a student
        // number is not a quantity.
        QVERIFY(sheet.at(QStringLiteral("B1")).type != QStringLiteral("n"));
        QCOMPARE(sheet.at(QStringLiteral("C2")).value, QStringLiteral("李四"));
        QCOMPARE(sheet.at(QStringLiteral("G3")).value, QStringLiteral("北京路3号"));
        // Numbers are numeric cells.
        QCOMPARE(sheet.at(QStringLiteral("A1")).type, QStringLiteral("n"));
        QCOMPARE(sheet.at(QStringLiteral("A1")).value, QStringLiteral("1"));
        QCOMPARE(sheet.at(QStringLiteral("E3")).type, QStringLiteral("n"));
        QCOMPARE(sheet.at(QStringLiteral("E3")).value, QStringLiteral("14"));
        QCOMPARE(sheet.at(QStringLiteral("K1")).value, QStringLiteral("1"));
        // Dates are serial day numbers shown through a date format.
        const Sheet::Cell born = sheet.at(QStringLiteral("J1"));
        QCOMPARE(born.type, QStringLiteral("n"));
        // Serial days count 1 January 2011 as 40544; 59 days later is 1 March, and three more make
        // 40606.
        QCOMPARE(born.value.toDouble(), 40606.0); // 2011-03-04
        QVERIFY2(born.format.contains(QStringLiteral("yyyy")), qPrintable(born.format));
        // The ID in the same row must keep the general format, so the date format may not spread
        // beyond its own column.
        QVERIFY(sheet.at(QStringLiteral("A1")).format.isEmpty());
    }

    void writesOnlyFilteredRowsAndKeepsCurrentRow()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        rs->setFilter({ { QStringLiteral("性别"), QStringLiteral("女") } });
        QCOMPARE(rs->RecordCount(), 2);
        rs->MoveNext();
        // Positions count from 0, so 1 is the second of the two filtered rows. The writer has to
        // visit both rows and still leave the record set standing here.
        QCOMPARE(rs->AbsolutePosition(), 1);

        const Workbook::Report report = Workbook::write(*rs, target());
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.rowsWritten, 2);
        QCOMPARE(rs->AbsolutePosition(), 1);
        QCOMPARE(rs->Fields(QStringLiteral("名字")).toString(), QStringLiteral("赵六"));

        const Sheet sheet = readSheet(target());
        // Sheet rows follow the filtered result, not the table: 赵六 lands in row 2 with no gap for
        // the students left out.
        QCOMPARE(sheet.lastRow, 2);
        QCOMPARE(sheet.at(QStringLiteral("C1")).value, QStringLiteral("李四"));
        QCOMPARE(sheet.at(QStringLiteral("C2")).value, QStringLiteral("赵六"));
    }

    void decimalsDateTimesAndEmptyResult()
    {
        // One row brings four cases together: a decimal from a real column, a text that looks like
        // a date, a null and an empty text.
        auto rs = CurrentDb().openRecordSet(QStringLiteral(
            "SELECT Mark, '2024-05-06 07:08:09' AS 时间, NULL AS 空, '' AS 空文字 FROM tblExam WHERE Mark = 85.5"));
        QCOMPARE(rs->RecordCount(), 1);
        Workbook::Report report = Workbook::write(*rs, target());
        QVERIFY2(report.ok(), qPrintable(report.error));
        Sheet sheet = readSheet(target());
        QCOMPARE(sheet.at(QStringLiteral("A1")).type, QStringLiteral("n"));
        QCOMPARE(sheet.at(QStringLiteral("A1")).value.toDouble(), 85.5);
        // An expression has no declared type: its text stays text.
        QCOMPARE(sheet.at(QStringLiteral("B1")).value, QStringLiteral("2024-05-06 07:08:09"));
        // Null and empty text are treated alike: neither gets a cell.
        QVERIFY(!sheet.has(QStringLiteral("C1")));
        QVERIFY(!sheet.has(QStringLiteral("D1")));

        // A result without rows still makes a valid, empty workbook (the caller decides whether
        // to write one at all).
        auto none = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent WHERE ID < 0"));
        // A file name of its own, so that the check below cannot read the workbook written just
        // above.
        report = Workbook::write(*none, target(QStringLiteral("empty.xlsx")));
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.rowsWritten, 0);
        QCOMPARE(readSheet(target(QStringLiteral("empty.xlsx"))).cells.size(), 0);
    }

    void moreRowsThanTheSheetTakesAreCountedNotHidden()
    {
        // The query makes its own numbers, so the limit can be passed without filling a table:
        // 32770 is three more than a sheet takes.
        auto rs = CurrentDb().openRecordSet(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32770) SELECT i FROM n"));
        QCOMPARE(rs->RecordCount(), 32770);
        const Workbook::Report report = Workbook::write(*rs, target());
        QVERIFY2(report.ok(), qPrintable(report.error));
        QCOMPARE(report.rowsWritten, Workbook::MaxRows);
        // 32770 - 32767 = 3. The report is still ok, so a caller learns of the rows left out only
        // from this count.
        QCOMPARE(report.rowsNotWritten, 3);
        const Sheet sheet = readSheet(target());
        QCOMPARE(sheet.lastRow, 32767);
        QCOMPARE(sheet.at(QStringLiteral("A32767")).value, QStringLiteral("32767"));
    }

    // The rows written are told as they go; a stop ends the writing with no file left.
    void progressIsToldAndAStopLeavesNoFile()
    {
        auto rs = CurrentDb().openRecordSet(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT i FROM n"));
        Progress told(QStringLiteral("导出"), true);
        const Workbook::Report written = Workbook::write(*rs, target(), &told);
        QVERIFY2(written.ok(), qPrintable(written.error));
        QCOMPARE(told.state().steps, 3000);
        // The count told need not reach the full 3000, which leaves the writer free to report in
        // batches.
        QVERIFY(told.state().done >= 2048);

        Progress stopped(QStringLiteral("导出"), true);
        // The stop is requested before the writing begins, so the outcome does not depend on
        // timing.
        stopped.requestStop();
        const QString path = target(QStringLiteral("stopped.xlsx"));
        const Workbook::Report report = Workbook::write(*rs, path, &stopped);
        // A stop has a flag of its own, yet the report is not ok either, so a caller that asks
        // only ok() does not take it for a finished export.
        QVERIFY(report.stopped);
        QVERIFY(!report.ok());
        QVERIFY(!QFile::exists(path));
    }

    void writeFailuresAreReportedAndLeaveNoFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sql");
        const QString students = QStringLiteral("SELECT * FROM tblStudent");
        QTest::newRow("folder missing") << QStringLiteral("no/such/folder/out.xlsx") << students;
        QTest::newRow("target is a folder") << QStringLiteral("a-folder") << students;
        // On Linux this device can be opened like a file, but writing to it fails as on a full
        // disk.
        QTest::newRow("disk full") << QStringLiteral("/dev/full") << students;
        // A cell takes at most 32767 characters, and this text has 40000. It stands in the second
        // column, so the failure comes after a cell that could be written.
        QTest::newRow("text too long for a cell")
            << QStringLiteral("long.xlsx") << QStringLiteral("SELECT 1, '%1'").arg(QString(40000, QLatin1Char('x')));
    }

    void writeFailuresAreReportedAndLeaveNoFile()
    {
        QFETCH(QString, path);
        QFETCH(QString, sql);
        // mkpath also succeeds when the folder is already there, as it is from the second data row
        // on.
        QVERIFY(QDir(m_out.path()).mkpath(QStringLiteral("a-folder")));
        // An absolute path is the device and is used as it stands; the others lie in the temporary
        // folder.
        const QString full = path.startsWith(u'/') ? path : target(path);
        auto rs = CurrentDb().openRecordSet(sql);
        const Workbook::Report report = Workbook::write(*rs, full);
        QVERIFY(!report.ok());
        QVERIFY(!report.error.isEmpty());
        // Rows handled before the failure do not count, since no usable file holds them.
        QCOMPARE(report.rowsWritten, 0);
        // The device and the folder exist before the write and remain after it, so absence can be
        // asked only of the other paths.
        if (!path.startsWith(u'/') && path != QStringLiteral("a-folder"))
            QVERIFY(!QFile::exists(full));
    }
};

QTEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
