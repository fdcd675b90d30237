// SPDX-License-Identifier: GPL-3.0-or-later
// Text files of separated values: encodings found without asking, the separator, quoting.
#include "core/sheets/CsvReader.h"
#include "tests/support/SheetDump.h"

#include <QStringEncoder>
#include <QTest>

namespace {

// Makes the bytes of a file in a named encoding, since literals in this source can only be UTF-8.
// Qt has the Unicode encodings built in, while GBK and GB18030 depend on a Qt with ICU support.
QByteArray encoded(const char* encoding, const QString& text)
{
    QStringEncoder e(encoding);
    // encode() hands back a proxy tied to e, and the return type turns it into bytes while e is
    // still alive. By default no byte order mark is written, so a row that wants one puts it in
    // front itself.
    return e.encode(text);
}

} // namespace

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the bytes of a file and what reads() expects of them. A dump has one line for
    // each filled cell: address, kind, text. Empty cells are left out, and a line break inside a
    // text is written as a backslash and an n.
    void reads_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("dump");

        const QString students = QStringLiteral("学号,名字,籍贯\r\n00123,张三,江苏\r\n");
        const QString studentsDump
            = QStringLiteral("A1 Text 学号\nB1 Text 名字\nC1 Text 籍贯\nA2 Text 00123\nB2 Text 张三\nC2 Text 江苏");
        // The mark must be dropped while decoding: left in, it would become the first character of
        // A1 and the shared dump would no longer match.
        QTest::newRow("UTF-8 with a byte order mark")
            << "\xEF\xBB\xBF" + students.toUtf8() << QStringLiteral("UTF-8") << QStringLiteral(",") << studentsDump;
        QTest::newRow("UTF-8 without one")
            << students.toUtf8() << QStringLiteral("UTF-8") << QStringLiteral(",") << studentsDump;
        // GB18030 extends GBK, so GBK bytes decode correctly as GB18030 and the reader reports
        // that name for both.
        QTest::newRow("GBK as saved by a Chinese spreadsheet program")
            << encoded("GBK", students) << QStringLiteral("GB18030") << QStringLiteral(",") << studentsDump;
        // U+3400 takes four bytes in GB18030 and has no GBK code.
        QTest::newRow("GB18030 beyond GBK")
            << encoded("GB18030", QStringLiteral("名字\n\u3400三\n")) << QStringLiteral("GB18030")
            << QStringLiteral(",") << QStringLiteral("A1 Text 名字\nA2 Text \u3400三");
        QTest::newRow("UTF-16 text, tab-separated")
            << "\xFF\xFE" + encoded("UTF-16LE", QStringLiteral("学号\t名字\r\n00123\t张三\r\n"))
            << QStringLiteral("UTF-16LE") << QStringLiteral("\t")
            << QStringLiteral("A1 Text 学号\nB1 Text 名字\nA2 Text 00123\nB2 Text 张三");
        // Both candidates occur here, but each line has one tab and just one line has a comma. The
        // comma has to stay inside B2.
        QTest::newRow("tab-separated with commas in a text")
            << QByteArray("学号\t地址\n001\t北京路1号, 2楼\n002\t上海路\n") << QStringLiteral("UTF-8")
            << QStringLiteral("\t")
            << QStringLiteral(
                   "A1 Text 学号\nB1 Text 地址\nA2 Text 001\nB2 Text 北京路1号, 2楼\nA3 Text 002\nB3 Text 上海路");
        // The semicolon stands once in each of the three lines, the comma only in "85,5". Taking
        // the comma would cut the mark in two.
        QTest::newRow("semicolons with decimal commas")
            << QByteArray("学号;成绩\n001;85,5\n002;90\n") << QStringLiteral("UTF-8") << QStringLiteral(";")
            << QStringLiteral("A1 Text 学号\nB1 Text 成绩\nA2 Text 001\nB2 Text 85,5\nA3 Text 002\nB3 Text 90");
        // The title has no comma at all while the other lines have two each, so the first line
        // alone can't settle the separator. The title still fills A1.
        QTest::newRow("a title line above the heading row")
            << QByteArray("2024学年期中考试成绩\n学号,名字,语文\n001,张三,85\n002,李四,90\n") << QStringLiteral("UTF-8")
            << QStringLiteral(",")
            << QStringLiteral("A1 Text 2024学年期中考试成绩\nA2 Text 学号\nB2 Text 名字\nC2 Text 语文\n"
                              "A3 Text 001\nB3 Text 张三\nC3 Text 85\nA4 Text 002\nB4 Text 李四\nC4 Text 90");
        QTest::newRow("quoted line breaks, separators and doubled quotes")
            << QByteArray("学号,地址,备注\r\n001,\"北京路\r\n1号, 2楼\",\"他说\"\"好\"\"\"\r\n002,,\"\"\r\n")
            << QStringLiteral("UTF-8") << QStringLiteral(",")
            << QStringLiteral("A1 Text 学号\nB1 Text 地址\nC1 Text 备注\nA2 Text 001\nB2 Text 北京路\\n1号, 2楼\n"
                              "C2 Text 他说\"好\"\nA3 Text 002");
        // The ideographic space U+3000 (E3 80 80) is trimmed like a plain one. In the third field
        // the quote opens after a blank, and the blanks within the quotes survive, hence the two
        // spaces after "Text".
        QTest::newRow("blanks at the edges go, quoted ones stay")
            << QByteArray(" 001 ,\xE3\x80\x80张三\xE3\x80\x80, \" 保留 \" \n") << QStringLiteral("UTF-8")
            << QStringLiteral(",") << QStringLiteral("A1 Text 001\nB1 Text 张三\nC1 Text  保留 ");
        // The empty second line still counts as a row, so c lands in B3 and not in B2.
        QTest::newRow("empty lines and fields keep their places")
            << QByteArray("a,b\n\n,c\n,,\n") << QStringLiteral("UTF-8") << QStringLiteral(",")
            << QStringLiteral("A1 Text a\nB1 Text b\nB3 Text c");
        QTest::newRow("old line ends") << QByteArray("a,b\rc,d\r") << QStringLiteral("UTF-8") << QStringLiteral(",")
                                       << QStringLiteral("A1 Text a\nB1 Text b\nA2 Text c\nB2 Text d");
        QTest::newRow("no line end after the last field")
            << QByteArray("a,b\nc,") << QStringLiteral("UTF-8") << QStringLiteral(",")
            << QStringLiteral("A1 Text a\nB1 Text b\nA2 Text c");
        // With no separator anywhere in the file, the reader reports a comma.
        QTest::newRow("one column") << QByteArray("学号\n001\n") << QStringLiteral("UTF-8") << QStringLiteral(",")
                                    << QStringLiteral("A1 Text 学号\nA2 Text 001");
        QTest::newRow("text after a closing quote")
            << QByteArray("\"abc\"def,x\n") << QStringLiteral("UTF-8") << QStringLiteral(",")
            << QStringLiteral("A1 Text abcdef\nB1 Text x");
    }

    void reads()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(QString, dump);
        QString error;
        const auto reader = CsvReader::open(bytes, QStringLiteral("成绩.csv"), &error);
        // Stops here with the reader's own message, before the null reader would be used below.
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->encoding(), encoding);
        QCOMPARE(QString(reader->separator()), separator);
        // The single sheet is named after the file without its ending: 成绩.csv gives 成绩.
        QCOMPARE(reader->sheetNames(), QStringList { QStringLiteral("成绩") });
        const SheetReader::Result r = reader->readFirst();
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(SheetDump(r.sheet), dump);
        // Every field is text as written: the mapping decides what a number is.
        for (const auto& row : r.sheet.rows) {
            for (const SheetCell& c : row)
                QVERIFY(c.kind == SheetCell::Kind::Text || c.kind == SheetCell::Kind::Empty);
        }
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("a quote that never ends")
            << QByteArray("学号,名字\n001,\"张三\n002,李四\n")
            << QStringLiteral("文件已损坏，无法读取：“成绩.csv”（第 2 行开始的引号没有结束）。");
        QTest::newRow("UTF-8 with a damaged character")
            << QByteArray("学号,名字\n001,张三\n002,王\xFF五\n")
            << QStringLiteral("文件已损坏，无法读取：“成绩.csv”（第 3 行有不是 UTF-8 编码的文字）。");
        QTest::newRow("neither UTF-8 nor GB18030")
            << QByteArray("\x80\xFF\x80\xFF")
            << QStringLiteral("无法识别“成绩.csv”的文字编码。请在表格程序中把它另存为 UTF-8 编码的 CSV 文件后再导入。");
        // The length is given because the text contains a zero byte; without it the array would
        // end after "a,b".
        QTest::newRow("binary") << QByteArray("a,b\0c,d", 7)
                                << QStringLiteral("这不是表格文件：“成绩.csv”。请选择 .xlsx、.xls 或 .csv 文件。");
        // Each limit is named as the one that was passed.
        QTest::newRow("a column past the sheet's last")
            << QByteArray("学号\n") + QByteArray(16384, ',') + "x\n"
            << QStringLiteral("表格太大，无法导入：“成绩.csv”（第 2 行超过 16384 列）。请把它分成几个较小的文件。");
        // One line more than the 1048576 allowed.
        QTest::newRow("a row past the sheet's last")
            << QByteArray("1\n").repeated(1048577)
            << QStringLiteral("表格太大，无法导入：“成绩.csv”（超过 1048576 行）。请把它分成几个较小的文件。");
        // 9999 commas make 10000 empty fields, and 501 such lines make 5010000 cells, while rows
        // and columns stay within their own limits. Empty fields therefore count as cells too; 500
        // lines would be exactly 5000000.
        QTest::newRow("more cells than kept")
            << QByteArray(QByteArray(9999, ',') + "\n").repeated(501)
            << QStringLiteral("表格太大，无法导入：“成绩.csv”（超过 5000000 个单元格）。请把它分成几个较小的文件。");
    }

    void refuses()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QString error;
        // These faults all show in open(), including the unclosed quote and the limits, so a
        // caller never gets a reader for such a file.
        QVERIFY(!CsvReader::open(bytes, QStringLiteral("成绩.csv"), &error));
        QCOMPARE(error, message);
    }

    // A file of separated values acts as a workbook with one sheet: index 1 and a foreign name
    // give an error result, and the file's base name finds the sheet.
    void onlyTheFirstSheetExists()
    {
        QString error;
        const auto reader = CsvReader::open("a\n", QStringLiteral("x.csv"), &error);
        QVERIFY(reader);
        QVERIFY(!reader->read(1).ok());
        QVERIFY(!reader->read(QStringLiteral("y")).ok());
        QVERIFY(reader->read(QStringLiteral("x")).ok());
    }
};

QTEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
