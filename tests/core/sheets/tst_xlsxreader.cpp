// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader on parts written by hand (each case one feature of the format) and on files
// written by libxlsxwriter, in both its shapes (shared strings; inline strings in constant memory).
#include "core/sheets/MemoryParts.h"
#include "core/sheets/SheetLimits.h"
#include "core/sheets/XlsxReader.h"
#include "tests/support/SheetDump.h"

#include <QTemporaryDir>
#include <QTest>

#include <xlsxwriter.h>

namespace {

// Attribute text, spliced into a start tag, so it needs a blank before it. It becomes the default
// namespace of the elements written without a prefix.
const QByteArray Main = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
const QByteArray Rels = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
// A prefix with its closing slash: the last word of the type, such as worksheet or styles, is
// appended where a relationship is written.
const QByteArray RelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

QByteArray worksheet(const QByteArray& inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet " + Main + ">" + inner + "</worksheet>";
}

// A package of one sheet named "表1", with the given sheet part, shared strings (the <si>
// items), styles (the inside of <styleSheet>) and <workbookPr> attributes.
QHash<QString, QByteArray> package(const QByteArray& sheet, const QByteArray& strings = {},
                                   const QByteArray& styles = {}, const QByteArray& workbookPr = {})
{
    // The keys are part names without a leading slash, while a relationship target may have one. A
    // test can replace a part of the finished package by inserting under the same key.
    QHash<QString, QByteArray> parts;
    parts.insert(QStringLiteral("_rels/.rels"),
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\""
                     + RelType + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // The r:id of the sheet is looked up in the workbook's own relationships. The rId1 in
    // _rels/.rels is another one, since an id counts within its own relationships part. Empty
    // workbookPr leaves an element without attributes.
    parts.insert(QStringLiteral("xl/workbook.xml"),
                 "<workbook " + Main + " " + Rels + "><workbookPr " + workbookPr
                     + "/><sheets><sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // Three ways to write a target, with xl/ as the base folder: "worksheets/sheet1.xml" is
    // relative and gives xl/worksheets/sheet1.xml, "/xl/styles.xml" starts at the package root,
    // and "../xl/sharedStrings.xml" climbs to the root and comes down again. The text and style
    // cases in reads_data() depend on the last two being resolved.
    parts.insert(QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\""
                     + RelType + "worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                     + RelType + "styles\" Target=\"/xl/styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + RelType
                     + "sharedStrings\" Target=\"../xl/sharedStrings.xml\"/></Relationships>");
    parts.insert(QStringLiteral("xl/worksheets/sheet1.xml"), sheet);
    // A cell of type "s" holds the zero-based place of its <si> in this list, so the order of the
    // items given by a test matters.
    parts.insert(QStringLiteral("xl/sharedStrings.xml"), "<sst " + Main + ">" + strings + "</sst>");
    parts.insert(QStringLiteral("xl/styles.xml"), "<styleSheet " + Main + ">" + styles + "</styleSheet>");
    return parts;
}

// Styles 0 … 6: general, built-in date 14, custom date, custom time, built-in date and time 22,
// the East Asian date 31 (which the file names without a code), zero padding to six digits.
const QByteArray DateStyles = "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"yyyy/m/d\"/>"
                              "<numFmt numFmtId=\"165\" formatCode=\"hh:mm\"/>"
                              "<numFmt numFmtId=\"166\" formatCode=\"000000\"/></numFmts>"
                              // A differential format's own numFmt belongs to no cell.
                              "<dxfs><dxf><numFmt numFmtId=\"164\" formatCode=\"0.00\"/></dxf></dxfs>"
                              "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                              "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                              "<xf numFmtId=\"165\"/><xf numFmtId=\"22\"/><xf numFmtId=\"31\"/>"
                              "<xf numFmtId=\"166\"/></cellXfs>";

// Opens and reads in one step. A failed open is turned into a Result with an empty sheet and the
// message, so a caller looks at r.error whichever step failed. The error pointer must not be null,
// as it is dereferenced here. The reader is gone on return; the callers work with the Result
// alone.
SheetReader::Result readParts(const QHash<QString, QByteArray>& parts, qsizetype chunk, QString* error)
{
    // The messages expected in refuses_data() quote this file name, so the two have to change
    // together.
    auto reader = XlsxReader::open(std::make_unique<MemoryParts>(parts, chunk), QStringLiteral("成绩.xlsx"), error);
    if (!reader)
        return { {}, *error };
    return reader->readFirst();
}

} // namespace

// Qt Test runs a slot once for each row its _data() partner adds. Packages written by hand stay in
// memory; the temporary folder serves the libxlsxwriter cases and is removed when the object is
// destroyed.
class TestXlsxReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The dump has one line per cell that holds something: address, kind, shown text. Cells run
    // row by row, and merged ranges follow at the end. An empty cell leaves no line, so a missing
    // address is part of what a row checks.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QByteArray>("strings");
        QTest::addColumn<QByteArray>("workbookPr");
        QTest::addColumn<QString>("dump");

        // Item 1 joins its two runs, keeps the blank at the end and leaves out the phonetic
        // "zhang". In item 2, _x0041_ stands for A, while _x005F_ stands for an underscore, so the
        // x0041_ behind it stays as written: aAb_x0041_. Item 3 is empty and D1 drops out. The
        // blanks around index 2 are ignored.
        QTest::newRow("shared strings, rich text, phonetic runs, escapes")
            << worksheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C1\" t=\"s\"><v> 2 </v></c><c r=\"D1\" t=\"s\"><v>3</v></c></row></sheetData>")
            << QByteArray("<si><t>学号</t></si><si><r><t>张</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">三 "
                          "</t></r><rPh sb=\"0\" eb=\"1\"><t>zhang</t></rPh></si><si><t>a_x0041_b_x005F_x0041_</t>"
                          "</si><si><t></t></si>")
            << QByteArray() << QStringLiteral("A1 Text 学号\nB1 Text 张三 \nC1 Text aAb_x0041_");
        // The text sits in the cell itself, so the shared strings stay empty. B2 is skipped in the
        // row and must not pull C2 to the left; C2 joins two runs.
        QTest::newRow("inline strings") << worksheet(
            "<sheetData><row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>文本</t></is></c>"
            "<c r=\"C2\" t=\"inlineStr\"><is><r><t>富</t></r><r><t>文本</t></r></is></c></row>"
            "</sheetData>") << QByteArray()
                                        << QByteArray() << QStringLiteral("A2 Text 文本\nC2 Text 富文本");
        // Without r, a row follows the row before it and a cell the cell before it. D2 moves the
        // count forward, so the unnamed cell behind it is E2 and not C2.
        QTest::newRow("cells and rows without positions")
            << worksheet("<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row><c t=\"inlineStr\"><is><t>x</t>"
                         "</is></c><c r=\"D2\"><v>4</v></c><c><v>5</v></c></row></sheetData>")
            << QByteArray() << QByteArray()
            << QStringLiteral("A1 Number 1\nB1 Number 2\nA2 Text x\nD2 Number 4\nE2 Number 5");
        // The third row says 9 but its cell says C2, and the value lands in row 2. The dump is in
        // sheet order, not in the order of the XML.
        QTest::newRow("rows out of order, a cell's own position wins")
            << worksheet("<sheetData><row r=\"3\"><c r=\"A3\"><v>3</v></c></row><row r=\"1\"><c r=\"B1\"><v>1</v>"
                         "</c></row><row r=\"9\"><c r=\"C2\"><v>2</v></c></row></sheetData>")
            << QByteArray() << QByteArray() << QStringLiteral("B1 Number 1\nC2 Number 2\nA3 Number 3");
        // The stored <v> is what counts; the formula text must not leak into the value. Type "d"
        // gives a Date without a time part and a DateTime with one, and falls back to Text where
        // the value cannot be read as a date.
        QTest::newRow("formula results, booleans, errors, ISO dates")
            << worksheet(
                   "<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><f>B2&amp;\"x\"</f><v>甲x</v></c>"
                   "<c r=\"B1\" t=\"b\"><v>1</v></c><c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><f>1/0</f>"
                   "<v>#DIV/0!</v></c><c r=\"E1\" t=\"d\"><v>2012-05-03</v></c><c r=\"F1\" t=\"d\">"
                   "<v>2012-05-03T08:30:00</v></c><c r=\"G1\" t=\"d\"><v>not a date</v></c><c r=\"H1\"><f>1+1</f>"
                   "<v>2</v></c></row></sheetData>")
            << QByteArray() << QByteArray()
            << QStringLiteral("A1 Text 甲x\nB1 Boolean TRUE\nC1 Boolean FALSE\nD1 Error #DIV/0!\nE1 Date 2012-05-03\n"
                              "F1 DateTime 2012-05-03 08:30:00\nG1 Text not a date\nH1 Number 2");
        // The s attribute counts the xf entries of cellXfs from 0. Were the one in cellStyleXfs
        // counted too, s="1" would meet the general format and A1 would be a plain number. B1
        // likewise fails if the differential format's 0.00 replaces the code of 164.
        const QByteArray dates
            = worksheet("<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>40301</v></c><c r=\"B1\" s=\"2\"><v>40301</v>"
                        "</c><c r=\"C1\" s=\"3\"><v>0.5</v></c><c r=\"D1\" s=\"4\"><v>40301.75</v></c><c r=\"E1\" "
                        "s=\"5\"><v>40301</v></c><c r=\"F1\" s=\"6\"><v>123</v></c><c r=\"G1\" s=\"99\"><v>40301</v>"
                        "</c><c r=\"H1\" s=\"1\"><v>60</v></c><c r=\"I1\" s=\"1\"><v>-5</v></c></row></sheetData>");
        // Day 40301 is 2010-05-03, and .75 of a day is 18:00. Style 99 lies past the last style,
        // 6, so G1 stays a number. Serial 60 is 1900-02-29, a day this date system has but the
        // calendar lacks, so it can be given as Text only. A negative serial stays a number
        // despite its date style.
        QTest::newRow("dates, times and padding by style, 1900 system")
            << dates << QByteArray() << QByteArray()
            << QStringLiteral("A1 Date 2010-05-03\nB1 Date 2010-05-03\nC1 Time 12:00:00\nD1 DateTime 2010-05-03 "
                              "18:00:00\nE1 Date 2010-05-03\nF1 Number 000123\nG1 Number 40301\nH1 Text 1900-02-29\n"
                              "I1 Number -5");
        // Day 0 is 1904-01-01 here, which puts 40301 four years and a day later, on 2014-05-04.
        // Serial 60 passes 31 days of January and 29 of February and is a real date, 1904-03-01.
        // The bare time in C1 has no day and does not move.
        QTest::newRow("the same serials in the 1904 system")
            << dates << QByteArray() << QByteArray("date1904=\"true\"")
            << QStringLiteral("A1 Date 2014-05-04\nB1 Date 2014-05-04\nC1 Time 12:00:00\nD1 DateTime 2014-05-04 "
                              "18:00:00\nE1 Date 2014-05-04\nF1 Number 000123\nG1 Number 40301\nH1 Date 1904-03-01\n"
                              "I1 Number -5");
        // XFD and 1048576 are the last column and row and must be accepted, in contrast to XFE and
        // 1048577 in refuses_data(). Empty cells there must neither fail nor show up, even when
        // they carry a style.
        QTest::newRow("values that are no numbers, styled empty cells")
            << worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c><c r=\"B1\"><v></v></c><c r=\"C1\" "
                         "s=\"1\"/><c r=\"XFD1\" s=\"1\"/></row><row r=\"1048576\"/></sheetData>")
            << QByteArray() << QByteArray() << QStringLiteral("A1 Text abc");
        // Elements have to be recognised whatever prefix they are written with. worksheet() cannot
        // be used, because it writes its root without one.
        QTest::newRow("namespace prefixes")
            << QByteArray("<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<x:sheetData><x:row r=\"1\"><x:c r=\"A1\"><x:v>5</x:v></x:c></x:row></x:sheetData>"
                          "</x:worksheet>")
            << QByteArray() << QByteArray() << QStringLiteral("A1 Number 5");
        // B4:B3 names its ends in reverse and is put in order as B3:B4. D5:D5 covers a single
        // cell, so there is nothing to merge and it is dropped without an error.
        QTest::newRow("merged cells") << worksheet(
            "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>标题</t></is></c></row>"
            "</sheetData><mergeCells><mergeCell ref=\"A1:C1\"/><mergeCell ref=\"B4:B3\"/>"
            "<mergeCell ref=\"D5:D5\"/></mergeCells>")
                                      << QByteArray() << QByteArray()
                                      << QStringLiteral("A1 Text 标题\nmerge A1:C1\nmerge B3:B4");
    }

    void reads()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QByteArray, strings);
        QFETCH(QByteArray, workbookPr);
        QFETCH(QString, dump);
        // DateStyles goes with every row of the table. A cell without an s attribute is
        // unaffected, as style 0 is the general format.
        const auto parts = package(sheet, strings, DateStyles, workbookPr);
        // Whole, and a few bytes at a time as an archive hands them over.
        for (qsizetype chunk : { qsizetype(0), qsizetype(7) }) {
            QString error;
            // Seven bytes cut through tags, and through Chinese characters as well, which take
            // three bytes each in UTF-8. The result must not depend on where the cuts fall.
            const SheetReader::Result r = readParts(parts, chunk, &error);
            // Checked before the contents, so that a failure prints the reader's message and not
            // just a difference between two dumps.
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.sheet.name, QStringLiteral("表1"));
            QCOMPARE(SheetDump(r.sheet), dump);
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("message");
        // Names the file, then the part within the package; %1 takes the reason. Faults in the XML
        // itself use another wording with a line number, so those rows spell out their message.
        const QString damaged = QStringLiteral("文件已损坏，无法读取：“成绩.xlsx”（“xl/worksheets/sheet1.xml”：%1）。");
        // Row numbers start at 1 in the format, so 0 cannot be turned into a zero-based row.
        QTest::newRow("row zero") << worksheet("<sheetData><row r=\"0\"/></sheetData>")
                                  << damaged.arg(QStringLiteral("行号“0”无效"));
        QTest::newRow("row past the last") << worksheet("<sheetData><row r=\"1048577\"/></sheetData>")
                                           << damaged.arg(QStringLiteral("行号“1048577”无效"));
        // XFE is one column past XFD, the 16384th. The message quotes the position as the cell
        // wrote it.
        QTest::newRow("column past XFD") << worksheet(
            "<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>")
                                         << damaged.arg(QStringLiteral("单元格位置“XFE1”无效"));
        QTest::newRow("position without a row")
            << worksheet("<sheetData><row r=\"1\"><c r=\"A\"><v>1</v></c></row></sheetData>")
            << damaged.arg(QStringLiteral("单元格位置“A”无效"));
        // The message gives row and column as numbers counted from 1, so B1 is row 1, column 2.
        QTest::newRow("negative string index")
            << worksheet("<sheetData><row r=\"1\"><c r=\"B1\" t=\"s\"><v>-1</v></c></row></sheetData>")
            << damaged.arg(QStringLiteral("第 1 行第 2 列的共享文字编号“-1”无效"));
        // A range needs both ends and the colon. This is stricter than the single-cell range
        // D5:D5, which is read and dropped.
        QTest::newRow("merge range of one end") << worksheet("<mergeCells><mergeCell ref=\"A1\"/></mergeCells>")
                                                << damaged.arg(QStringLiteral("合并区域“A1”无效"));
        // There are just 400 values, but each lies in column 16384, so the sheet spans 400 × 16384
        // = 6,553,600 positions. The case relies on MaxCells being below that; raising the limit
        // past it calls for more rows here.
        QByteArray wide = "<sheetData>";
        for (int r = 1; r <= 400; ++r)
            wide += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"XFD" + QByteArray::number(r)
                + "\"><v>1</v></c></row>";
        // The number in the message comes from SheetLimits, so a changed limit does not break the
        // text.
        QTest::newRow("more cells than a sheet may keep")
            << worksheet(wide + "</sheetData>")
            << QStringLiteral("表格太大，无法导入：“成绩.xlsx”（超过 %1 个单元格）。请把它分成几个较小的文件。")
                   .arg(SheetLimits::MaxCells);
        // The closing tag of worksheet arrives while row is still open. That is malformed XML, not
        // a text that ends too early.
        QTest::newRow("unclosed element")
            << worksheet("<sheetData><row>")
            << QStringLiteral("文件已损坏，无法读取：“成绩.xlsx”（“xl/worksheets/sheet1.xml”第 1 行：XML 格式错误）。");
        // Written without worksheet(), whose closing tag would turn this into the case above. Here
        // the input ends with three elements open, and the message says incomplete.
        QTest::newRow("cut short")
            << QByteArray("<worksheet><sheetData><row>")
            << QStringLiteral("文件已损坏，无法读取：“成绩.xlsx”（“xl/worksheets/sheet1.xml”第 1 行：内容不完整）。");
    }

    void refuses()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, message);
        QString error;
        const SheetReader::Result r = readParts(package(sheet), 0, &error);
        QCOMPARE(r.error, message);
        // A failure must not hand over the rows read up to then. The case with too many cells has
        // read good rows before it fails.
        QCOMPARE(r.sheet.rowCount(), 0);
    }

    // Shows that the fixed part names of package() are not needed: the path goes from _rels/.rels
    // to the workbook, from there to its own relationships, and by r:id to the sheets.
    void findsTheWorkbookThroughItsRelationships()
    {
        // Parts elsewhere than usual, a chart sheet (no cells: not listed), a hidden first sheet.
        QHash<QString, QByteArray> parts;
        parts.insert(QStringLiteral("_rels/.rels"),
                     "<Relationships><Relationship Id=\"a\" Type=\"" + RelType
                         + "officeDocument\" Target=\"/book/main.xml\"/></Relationships>");
        parts.insert(QStringLiteral("book/main.xml"),
                     "<workbook " + Main + " " + Rels
                         + "><sheets><sheet name=\"代码\" state=\"hidden\" r:id=\"s1\"/>"
                           "<sheet name=\"图\" r:id=\"c1\"/><sheet name=\"成绩\" r:id=\"s2\"/></sheets></workbook>");
        // The name follows from the workbook part: book/main.xml has its relationships in
        // book/_rels/main.xml.rels. "./sheets/../sheets/b.xml" must come down to
        // book/sheets/b.xml. The chart's target is not in the package, and opening must not fail
        // on that.
        parts.insert(QStringLiteral("book/_rels/main.xml.rels"),
                     "<Relationships><Relationship Id=\"s1\" Type=\"" + RelType
                         + "worksheet\" Target=\"sheets/a.xml\"/><Relationship Id=\"c1\" Type=\"" + RelType
                         + "chartsheet\" Target=\"charts/c.xml\"/><Relationship Id=\"s2\" Type=\"" + RelType
                         + "worksheet\" Target=\"./sheets/../sheets/b.xml\"/></Relationships>");
        parts.insert(QStringLiteral("book/sheets/a.xml"), worksheet("<sheetData/>"));
        // Stored with other capitals than the target gives, so the read at the end succeeds only
        // if part names are matched without regard to case.
        parts.insert(QStringLiteral("Book/Sheets/B.xml"),
                     worksheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"));
        QString error;
        auto reader = XlsxReader::open(std::make_unique<MemoryParts>(parts), QStringLiteral("x.xlsx"), &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames(), (QStringList { QStringLiteral("代码"), QStringLiteral("成绩") }));
        // An index into the list of names just checked, without the chart sheet. Entry 0 is
        // hidden, so the first visible worksheet is 1.
        QCOMPARE(reader->firstSheet(), 1);
        const SheetReader::Result r = reader->readFirst();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(SheetDump(r.sheet), QStringLiteral("A1 Number 7"));
        // Being hidden changes which sheet is read by default; asking for it by name still works.
        // The chart sheet is unknown by name too.
        QVERIFY(reader->read(QStringLiteral("代码")).ok());
        QCOMPARE(reader->read(QStringLiteral("图")).error, QStringLiteral("文件中没有名为“图”的工作表。"));
    }

    // Each row names one part of a sound package and the XML that takes its place, so the rest of
    // the package cannot be the cause of the refusal.
    void refusesWhatIsNoWorkbook_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("message");
        // Well-formed XML with a foreign root is reported as the wrong kind of file, not as a
        // damaged one.
        QTest::newRow("another root") << QStringLiteral("xl/workbook.xml") << QByteArray("<document/>")
                                      << QStringLiteral(
                                             "这不是表格文件：“成绩.xlsx”。请选择 .xlsx、.xls 或 .csv 文件。");
        QTest::newRow("no worksheet") << QStringLiteral("xl/workbook.xml")
                                      << QByteArray("<workbook " + Main + "><sheets/></workbook>")
                                      << QStringLiteral("“成绩.xlsx”中没有可以读取的工作表。");
        // The declaration itself is the reason given, together with the part and the line where it
        // stands; the entity is not expanded into the relationships.
        QTest::newRow("a document type in the relationships")
            << QStringLiteral("xl/_rels/workbook.xml.rels")
            << QByteArray("<!DOCTYPE r [<!ENTITY e \"x\">]><Relationships>&e;</Relationships>")
            << QStringLiteral(
                   "文件已损坏，无法读取：“成绩.xlsx”（“xl/_rels/workbook.xml.rels”第 1 行：含有文档类型定义）。");
    }

    void refusesWhatIsNoWorkbook()
    {
        QFETCH(QString, part);
        QFETCH(QByteArray, xml);
        QFETCH(QString, message);
        auto parts = package(worksheet("<sheetData/>"));
        parts.insert(part, xml);
        QString error;
        // The refusal has to come from open() itself, before a sheet is asked for: no reader is
        // returned and the message is in error.
        QVERIFY(!XlsxReader::open(std::make_unique<MemoryParts>(parts), QStringLiteral("成绩.xlsx"), &error));
        QCOMPARE(error, message);
    }

    void mergedCellsShowTheirFirstCell()
    {
        QString error;
        const SheetReader::Result r = readParts(
            package(worksheet("<sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>成绩</t></is></c>"
                              "<c r=\"D2\" t=\"inlineStr\"><is><t>备注</t></is></c></row></sheetData><mergeCells>"
                              "<mergeCell ref=\"B2:C3\"/></mergeCells>")),
            0, &error);
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Rows and columns count from 0 here, so B2 is (1, 1), and B2:C3 covers rows 1 to 2 and
        // columns 1 to 2.
        for (const auto& [row, column] : { std::pair { 1, 1 }, { 1, 2 }, { 2, 1 }, { 2, 2 } })
            QCOMPARE(r.sheet.mergedCell(row, column).text, QStringLiteral("成绩"));
        // The text is not copied into the covered cells. C2 itself stays empty, and mergedCell()
        // is what leads from it to B2.
        QVERIFY(r.sheet.cell(1, 2).isEmpty());
        QCOMPARE(r.sheet.mergedCell(1, 3).text, QStringLiteral("备注"));
        QVERIFY(r.sheet.mergedCell(1, 0).isEmpty());
        // A position outside the sheet gives an empty cell, so a caller need not check the bounds
        // first.
        QVERIFY(r.sheet.mergedCell(-1, 99).isEmpty());
    }

    void filesWrittenByLibxlsxwriter_data()
    {
        QTest::addColumn<bool>("constantMemory");
        QTest::newRow("shared strings") << false;
        QTest::newRow("inline strings, constant memory") << true;
    }

    void filesWrittenByLibxlsxwriter()
    {
        QFETCH(bool, constantMemory);
        // The flag is part of the name, so the two runs write two files.
        const QString path = m_dir.filePath(QStringLiteral("lxw-%1.xlsx").arg(constantMemory));
        // Filled by position: constant memory, the folder for temporary files (null takes the
        // default), zip64.
        lxw_workbook_options options { constantMemory ? LXW_TRUE : LXW_FALSE, nullptr, LXW_FALSE };
        lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
        QVERIFY(wb);
        lxw_worksheet* first = workbook_add_worksheet(wb, "学生");
        lxw_worksheet* second = workbook_add_worksheet(wb, "第二页");
        lxw_format* date = workbook_add_format(wb);
        // The quoted characters are literal text between the date letters; the format must still
        // be recognised as a date.
        format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
        lxw_format* padded = workbook_add_format(wb);
        format_set_num_format(padded, "00000000");
        // In constant memory mode libxlsxwriter writes a row out once a later row begins, so the
        // cells of a sheet have to be written in row order.
        worksheet_write_string(first, 0, 0, "学号", nullptr);
        worksheet_write_string(first, 0, 1, "名字", nullptr);
        worksheet_write_string(first, 0, 2, "出生年月日", nullptr);
        // Written as text, so the zeros belong to the value. The 123 with the padded format
        // further down is a number and gets its zeros from the style.
        worksheet_write_string(first, 1, 0, "00123", nullptr);
        worksheet_write_string(first, 1, 1, "张三", nullptr);
        lxw_datetime born { 2012, 5, 3, 0, 0, 0 };
        worksheet_write_datetime(first, 1, 2, &born, date);
        worksheet_write_number(first, 2, 0, 20240102, nullptr);
        worksheet_write_number(first, 2, 1, 85.5, nullptr);
        worksheet_write_boolean(first, 2, 2, 1, nullptr);
        worksheet_write_number(first, 3, 0, 123, padded);
        // libxlsxwriter does not calculate; the last argument is the result stored with the
        // formula. B3 is 85.5, so 171 is what a spreadsheet would show.
        worksheet_write_formula_num(first, 3, 1, "=B3*2", nullptr, 171);
        worksheet_write_string(second, 0, 0, "另一页", nullptr);
        // Closing writes the archive and frees the workbook with its sheets and formats. It must
        // come before the file is opened, and the pointers are dead afterwards.
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString error;
        // This overload takes the bytes of the whole archive, so the unpacking is tested as well,
        // which the parts in memory pass by.
        auto reader = XlsxReader::open(file.readAll(), QStringLiteral("lxw.xlsx"), &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->sheetNames(), (QStringList { QStringLiteral("学生"), QStringLiteral("第二页") }));
        SheetReader::Result r = reader->readFirst();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(SheetDump(r.sheet),
                 QStringLiteral("A1 Text 学号\nB1 Text 名字\nC1 Text 出生年月日\nA2 Text 00123\nB2 Text 张三\n"
                                "C2 Date 2012-05-03\nA3 Number 20240102\nB3 Number 85.5\nC3 Boolean TRUE\n"
                                "A4 Number 00000123\nB4 Number 171"));
        // One reader serves several reads, here by index after the default sheet.
        r = reader->read(1);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(SheetDump(r.sheet), QStringLiteral("A1 Text 另一页"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The class is declared in a source file,
// which is why its moc output is included below.
QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsxreader.moc"
