// SPDX-License-Identifier: GPL-3.0-or-later
// Spreadsheet files as users bring them: saved by LibreOffice Calc (committed), written by
// openpyxl and xlwt (made at build time), exported by the program itself; damaged, encrypted and
// other files; and every input the fuzz targets ever crashed on.
#include "core/data/Database.h"
#include "core/data/Workbook.h"
#include "core/sheets/SheetFile.h"
#include "core/sheets/SheetLimits.h"
#include "tests/support/SheetDump.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Finds a test file in one of two folders: "gen:xlwt-school.xls" is taken from the files made by
// the build, a plain name from the committed ones. Both folders are string macros that the build
// must define, joined to the slash at compile time.
QString dataFile(const QString& name)
{
    if (name.startsWith(QLatin1String("gen:")))
        return QStringLiteral(VELTRANE_SHEETS_GENERATED "/") + name.mid(4);
    return QStringLiteral(VELTRANE_SHEETS_DATA "/") + name;
}

// The first error of reading every sheet, or nothing.
QString readEverySheet(SheetReader& reader)
{
    // Goes through the sheets in file order, hidden ones included, and stops at the first that
    // fails. Reading only the first sheet would miss damage in a later one.
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        const SheetReader::Result r = reader.read(i);
        if (!r.ok())
            return r.error;
        // Every cell of every block of merged cells answers with its first cell.
        for (const MergeRange& m : r.sheet.merges) {
            // For a block A1:E1 this asks for E1, the far corner, and expects the text of A1. Only
            // the first cell of a block holds the value, so mergedCell() has to lead back to it.
            const SheetCell& first = r.sheet.cell(m.firstRow, m.firstColumn);
            if (r.sheet.mergedCell(m.lastRow, m.lastColumn).text != first.text)
                return QStringLiteral("merged cell differs");
        }
    }
    // A null string compares equal to an empty one, so callers can treat it as no error.
    return {};
}

// Expected for the .xlsx and the .xls alike. Addresses that are absent, such as all of row 2 and
// C7, must be empty cells, while the 0 in D5 is a real mark and must appear. An error value is a
// kind of its own with its text, and merged blocks follow after the cells.
const QString LibreOfficeMarks = QStringLiteral(R"(A1 Text 2024学年上学期期中考试成绩
A3 Text 学号
B3 Text 名字
C3 Text 语文
D3 Text 数学
E3 Text 平均
A4 Text 00123
B4 Text 张三
C4 Number 85.5
D4 Number 92
E4 Number 88.75
G4 Text 备注
A5 Text 20240102
B5 Text 李四
C5 Number 78
D5 Number 0
E5 Error #DIV/0!
A7 Text 20240104
B7 Text 赵六
D7 Number 100
merge A1:E1)");

// The kind belongs to the cell and not to the column: A2 is text with its zeros, while A3 below it
// is a number. A date with a time of day is told apart from a plain date.
const QString LibreOfficeStudents = QStringLiteral(R"(A1 Text 学号
B1 Text 名字
C1 Text 出生年月日
D1 Text 入学时间
A2 Text 00123
B2 Text 张三
C2 Date 2012-05-03
D2 DateTime 2024-09-01 08:30:00
A3 Number 20240102
B3 Text 李四
C3 Date 2011-11-30
D3 DateTime 2024-09-01 14:05:30)");

// Shared by three files that store their dates differently. A5 is a number whose format pads it to
// 00123. The text in A7 keeps a blank at each end, so the blank at the end of that line is part of
// the expectation: an editor that strips trailing blanks would break the test.
const QString OpenpyxlStudents = QStringLiteral(R"(A1 Text 2024学年初一学生名单
A3 Text 学号
B3 Text 名字
C3 Text 出生年月日
D3 Text 到校时间
E3 Text 住校
F3 Text 备注
A4 Text 00123
B4 Text 张三
C4 Date 2012-05-03
D4 Time 07:30:00
E4 Boolean TRUE
G4 Text x
A5 Number 00123
B5 Text 李四
C5 DateTime 2011-11-30 13:45:10
D5 Time 18:00:05
E5 Boolean FALSE
A7 Text  20240105 
B7 Text 王五
C7 Error #DIV/0!
D7 Number 85.3
H7 Text 末列
merge A1:F1
merge F3:G3)");

// The same school list as the .xls writer stores it, with differences in the last rows: A5 is an
// unpadded number, B7 is the padded one, and there is one merged block instead of two.
const QString XlwtStudents = QStringLiteral(R"(A1 Text 2024学年初一学生名单
A3 Text 学号
B3 Text 名字
C3 Text 出生年月日
D3 Text 到校时间
E3 Text 住校
A4 Text 00123
B4 Text 张三
C4 Date 2012-05-03
D4 Time 07:30:00
E4 Boolean TRUE
A5 Number 20240102
B5 Text 李四
C5 DateTime 2011-11-30 13:45:10
E5 Boolean FALSE
A7 Number 85.25
B7 Number 00123
H7 Text 末列
merge A1:F1)");

// The student list of students.csv; the CSV itself gives every cell as text.
QString studentList(bool typed)
{
    // Spreadsheet programs turn ages, phone numbers and dates into typed values when they load the
    // CSV. The student numbers are Text in both cases, so their zeros survive.
    const QString number = typed ? QStringLiteral("Number") : QStringLiteral("Text");
    const QString date = typed ? QStringLiteral("Date") : QStringLiteral("Text");
    // In a raw string a backslash and an n stay two characters, which is how the dump writes the
    // line break inside F3. The %1 and %2 are filled with the kinds at the end; the multi-argument
    // arg() replaces both in one pass.
    return QStringLiteral(R"(A1 Text 学号
B1 Text 名字
C1 Text 性别
D1 Text 年龄
E1 Text 联系电话
F1 Text 家庭地址
G1 Text 民族
H1 Text 籍贯
I1 Text 出生年月日
J1 Text 年级
K1 Text 班级
A2 Text 00123
B2 Text 张三
C2 Text 男
D2 %1 12
E2 %1 13900000001
F2 Text 江苏省南京市鼓楼区北京西路1号
G2 Text 汉
H2 Text 江苏南京
I2 %2 2012-05-03
J2 Text 初一
K2 Text 一班
A3 Text 20240102
B3 Text 李四
C3 Text 女
D3 %1 13
E3 %1 13900000002
F3 Text 上海市黄浦区\n南京东路2号
G3 Text 回
H3 Text 上海
I3 %2 2011-11-30
J3 Text 初一
K3 Text 二班
A4 Text 20240103
B4 Text 王"小"五
C4 Text 男
J4 Text 初二
K4 Text 一班)")
        .arg(number, date);
}

} // namespace

// Runs whole files through SheetFile: a file is opened, its format found from the content, and its
// sheets read through the common SheetReader. The tests share m_dir, a temporary folder removed
// with the object; each uses its own file names there, so they don't depend on their order.
class TestSheetFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The plain literals reach the QString columns as UTF-8, so Chinese sheet names need no
    // wrapping. One expected dump serves several rows where different formats must give the same
    // cells.
    void readsFilesOfOtherPrograms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("dump");
        QTest::newRow("LibreOffice .xlsx, marks") << "libreoffice/school.xlsx"
                                                  << "成绩" << LibreOfficeMarks;
        QTest::newRow("LibreOffice .xls, marks") << "libreoffice/school.xls"
                                                 << "成绩" << LibreOfficeMarks;
        QTest::newRow("LibreOffice .xlsx, dates") << "libreoffice/school.xlsx"
                                                  << "学生" << LibreOfficeStudents;
        QTest::newRow("LibreOffice .xls, dates") << "libreoffice/school.xls"
                                                 << "学生" << LibreOfficeStudents;
        QTest::newRow("LibreOffice .xlsx from a CSV") << "libreoffice/students.xlsx"
                                                      << "students" << studentList(true);
        QTest::newRow("LibreOffice .xls from a CSV") << "libreoffice/students.xls"
                                                     << "students" << studentList(true);
        // The same list with everything as Text, as this format stores no kinds. The sheet takes
        // its name from the file.
        QTest::newRow("the CSV itself") << "libreoffice/students.csv"
                                        << "students" << studentList(false);
        QTest::newRow("openpyxl, 1900 dates") << "gen:openpyxl-school.xlsx"
                                              << "学生名单" << OpenpyxlStudents;
        // Each stored serial is 1462 lower than in the 1900 file. If the workbook's date system
        // were ignored, the dates would come out four years and a day early.
        QTest::newRow("openpyxl, 1904 dates") << "gen:openpyxl-school-1904.xlsx"
                                              << "学生名单" << OpenpyxlStudents;
        // Here the dates are stored as ISO text rather than serials and still have to arrive as
        // the kinds Date, Time and DateTime.
        QTest::newRow("openpyxl, ISO dates") << "gen:openpyxl-school-isodates.xlsx"
                                             << "学生名单" << OpenpyxlStudents;
        QTest::newRow("xlwt, 1900 dates") << "gen:xlwt-school.xls"
                                          << "学生名单" << XlwtStudents;
        QTest::newRow("xlwt, 1904 dates") << "gen:xlwt-school-1904.xls"
                                          << "学生名单" << XlwtStudents;
        // A formula without its result is told apart from an empty cell: its value is unknown.
        QTest::newRow("openpyxl, formulas without results")
            << "gen:openpyxl-formulas.xlsx"
            << "公式" << QStringLiteral("A1 Number 80\nB1 Uncomputed =A1+5\nC1 Uncomputed =A1&\"分\"");
        // From an .xls the formula's text is not given, so the dump shows a bare equals sign where
        // the .xlsx shows =A1+5. The kind is what matters: the cell isn't empty.
        QTest::newRow("xlwt, formulas without results")
            << "gen:xlwt-formulas.xls"
            << "公式" << QStringLiteral("A1 Number 80\nB1 Uncomputed =\nC1 Uncomputed =");
        // A merged block is reported even when it has no content: A5:C5 appears although row 5 has
        // no filled cell.
        QTest::newRow("BIFF 8 records made by hand")
            << "gen:records.xls"
            << "成绩"
            << QStringLiteral("A1 Text 学号\nB1 Text abc张三\nA2 Number 12345\nB2 Number 85.25\nA3 Date 2010-05-03\n"
                              "B3 Number 0123\nC3 Number 0.5\nA4 Text 甲乙\nB4 Number 42\nC4 Error #N/A\nmerge A5:C5");
        // BIFF 5 stores texts as bytes in the workbook's code page and not as Unicode, so the
        // reader has to decode them by that code page.
        QTest::newRow("BIFF 5 texts in GBK") << "gen:biff5-gbk.xls"
                                             << "学生" << QStringLiteral("A1 Text 张三\nB1 Number 85.5");
        // A compound file keeps streams below 4096 bytes in a separate mini stream with sectors of
        // 64 bytes. A small workbook is therefore found by another path than a normal one.
        QTest::newRow("an .xls in the mini stream")
            << "gen:ministream.xls"
            << "小表" << QStringLiteral("A1 Text 学号\nA2 Number 20240001\nA3 Text 合并\nmerge A3:B3");
    }

    void readsFilesOfOtherPrograms()
    {
        QFETCH(QString, file);
        QFETCH(QString, sheet);
        QFETCH(QString, dump);
        SheetFile::Opened o = SheetFile::open(dataFile(file));
        // The reader belongs to the opened file and is there only on success, so this check has to
        // come before it is used.
        QVERIFY2(o.ok(), qPrintable(o.error));
        const SheetReader::Result r = o.reader->read(sheet);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(SheetDump(r.sheet), dump);
    }

    // The sheet to open on is the first one that isn't hidden, given as an index into the full
    // list of names.
    void listsSheetsAndOpensOnTheFirstShown_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("format");
        const QStringList school { QStringLiteral("成绩"), QStringLiteral("学生"), QStringLiteral("代码") };
        // The hidden sheet is listed first and keeps index 0, so the expected first sheet in these
        // rows is 1.
        const QStringList generated { QStringLiteral("隐藏的表"), QStringLiteral("学生名单"), QStringLiteral("成绩") };
        QTest::newRow("LibreOffice .xlsx") << "libreoffice/school.xlsx" << school << 0 << int(SheetFile::Format::Xlsx);
        QTest::newRow("LibreOffice .xls") << "libreoffice/school.xls" << school << 0 << int(SheetFile::Format::Xls);
        QTest::newRow("openpyxl, hidden first")
            << "gen:openpyxl-school.xlsx" << generated << 1 << int(SheetFile::Format::Xlsx);
        QTest::newRow("xlwt, hidden first") << "gen:xlwt-school.xls" << generated << 1 << int(SheetFile::Format::Xls);
        QTest::newRow("CSV") << "libreoffice/students.csv" << QStringList { QStringLiteral("students") } << 0
                             << int(SheetFile::Format::Csv);
    }

    void listsSheetsAndOpensOnTheFirstShown()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, names);
        QFETCH(int, first);
        QFETCH(int, format);
        SheetFile::Opened o = SheetFile::open(dataFile(file));
        QVERIFY2(o.ok(), qPrintable(o.error));
        QCOMPARE(int(o.format), format);
        QCOMPARE(o.reader->sheetNames(), names);
        QCOMPARE(o.reader->firstSheet(), first);
        // readFirst() must follow firstSheet() and not index 0; with the hidden sheet in front the
        // two differ.
        QCOMPARE(o.reader->readFirst().sheet.name, names[first]);
        // The index just past the last sheet has to give an error result and not a read beyond the
        // list.
        QVERIFY(!o.reader->read(names.size()).ok());
    }

    // The full message for each kind of damage, so that a user learns what is wrong and, where it
    // can be helped, what to do. The names end in .xlsx or .xls whatever is inside, so the content
    // has to decide.
    void refusesDamagedAndForeignFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Puts the file name and the detail into the common message in one arg() call. With two
        // calls, a percent sign and digit in the name could be taken for the second place.
        const auto damaged = [](const char* file, const QString& detail) {
            return QStringLiteral("文件已损坏，无法读取：“%1”（%2）。").arg(QLatin1String(file), detail);
        };
        const QString notSheet = QStringLiteral("这不是表格文件：“%1”。请选择 .xlsx、.xls 或 .csv 文件。");
        const QString other
            = QStringLiteral("“%1”是%2，无法直接导入。请在表格程序中打开它，另存为 .xlsx 文件后再导入。");
        // Shared by both formats. It names no file, so it needs no arg().
        const QString encrypted = QStringLiteral("此文件已加密，请先在表格程序中去掉密码再导入。");
        QTest::newRow("truncated zip") << "truncated.xlsx"
                                       << damaged("truncated.xlsx", QStringLiteral("压缩包不完整或已损坏"));
        // The message names the part inside the package, as the checksum is kept for each part of
        // a zip.
        QTest::newRow("wrong checksum") << "bad-checksum.xlsx"
                                        << damaged("bad-checksum.xlsx",
                                                   QStringLiteral("“xl/worksheets/sheet3.xml”的校验和不符"));
        QTest::newRow("XML cut short") << "bad-xml.xlsx"
                                       << damaged("bad-xml.xlsx",
                                                  QStringLiteral("“xl/worksheets/sheet1.xml”第 1 行：内容不完整"));
        // A document type definition is refused as such, before its entities could expand into
        // huge texts.
        QTest::newRow("entity definitions")
            << "doctype.xlsx" << damaged("doctype.xlsx", QStringLiteral("“xl/workbook.xml”第 1 行：含有文档类型定义"));
        QTest::newRow("nested too deep") << "deep.xlsx"
                                         << damaged("deep.xlsx",
                                                    QStringLiteral("“xl/worksheets/sheet1.xml”第 1 行：层次太深"));
        // The cell holds an index into the workbook's shared texts, and 99999 lies past their end.
        // Row and column are counted from 1 in the message.
        QTest::newRow("shared text that is not there")
            << "bad-string-index.xlsx"
            << damaged("bad-string-index.xlsx",
                       QStringLiteral("“xl/worksheets/sheet1.xml”：第 1 行第 1 列的共享文字编号“99999”无效"));
        // The limit applies to the unpacked size, as a small zip can unpack to almost any size.
        // The size of the file itself is checked separately in refusesWhatCannotBeRead().
        QTest::newRow("zip bomb")
            << "bomb.xlsx"
            << QStringLiteral("表格太大，无法导入：“bomb.xlsx”（解开后超过 200 MB）。请把它分成几个较小的文件。");
        QTest::newRow("zip without a workbook")
            << "no-workbook.xlsx" << notSheet.arg(QStringLiteral("no-workbook.xlsx"));
        QTest::newRow("a word processor's zip") << "document.xlsx" << notSheet.arg(QStringLiteral("document.xlsx"));
        // This and the next row are real spreadsheets in formats that aren't read, so the message
        // names the format and asks to save it again instead of calling it no table.
        QTest::newRow("binary workbook") << "binary-workbook.xlsx"
                                         << other.arg(QStringLiteral("binary-workbook.xlsx"),
                                                      QStringLiteral(" .xlsb 格式的工作簿"));
        QTest::newRow("OpenDocument") << "opendocument.xlsx"
                                      << other.arg(QStringLiteral("opendocument.xlsx"),
                                                   QStringLiteral(" OpenDocument 格式的文件"));
        // An encrypted .xlsx is not a zip but a compound file, like an .xls, so it must be
        // recognised there before it is taken for damaged or foreign.
        QTest::newRow("encrypted .xlsx") << "encrypted.xlsx" << encrypted;
        QTest::newRow(".xls with a password") << "password.xls" << encrypted;
        QTest::newRow("a word processor's compound file")
            << "document.xls" << notSheet.arg(QStringLiteral("document.xls"));
    }

    void refusesDamagedAndForeignFiles()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        SheetFile::Opened o = SheetFile::open(dataFile(QStringLiteral("gen:damaged/") + file));
        // Damage in a sheet shows when that sheet is read; everything else when the file opens.
        const QString error = o.ok() ? readEverySheet(*o.reader) : o.error;
        // If such a file were read without complaint, error would be empty and differ from the
        // message, so silent acceptance fails too.
        QCOMPARE(error, message);
    }

    // openBytes() gets content and name separately, so each row can set one against the other. A
    // known signature wins over the name; the name matters for plain text, which has no signature.
    void decidesByContentThenName_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result"); // the message, or "ok: " and the dump of the first sheet

        QByteArray noise(4096, '\0');
        // The fixed seed gives the same 4096 bytes on each run. fillRange() counts in 32-bit
        // units, hence the division by 4.
        QRandomGenerator random(7);
        random.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        // With an x in front, the noise can't begin with a zip signature or a byte order mark by
        // chance.
        noise[0] = 'x';
        QFile school(dataFile(QStringLiteral("libreoffice/students.xlsx")));
        QVERIFY(school.open(QIODevice::ReadOnly));
        const QByteArray xlsx = school.readAll();

        QTest::newRow("empty") << QByteArray() << "成绩.xlsx"
                               << QStringLiteral("“成绩.xlsx”是空文件，没有可以导入的内容。");
        QTest::newRow("random bytes") << noise << "成绩.csv"
                                      << QStringLiteral(
                                             "这不是表格文件：“成绩.csv”。请选择 .xlsx、.xls 或 .csv 文件。");
        QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n1 0 obj\n") << "成绩.xls"
                               << QStringLiteral("这不是表格文件：“成绩.xls”。请选择 .xlsx、.xls 或 .csv 文件。");
        // The byte order mark and the blank before the tag must be passed over, or the page would
        // count as text and be read as a list.
        QTest::newRow("a web page named .xls")
            << QByteArray("\xEF\xBB\xBF <html><table><tr><td>学号</td></tr></table></html>") << "成绩.xls"
            << QStringLiteral("“成绩.xls”是网页或 XML 格式的文件，无法直接导入。请在表格程序中打开它，另存为 .xlsx "
                              "文件后再导入。");
        // Text under an .xls name is read as separated values, here with tabs. The two rows below
        // show that .xlsx and .doc names don't get this treatment.
        QTest::newRow("text named .xls, as some systems export")
            << QByteArray("学号\t名字\n001\t张三\n") << "导出.xls"
            << QStringLiteral("ok: A1 Text 学号\nB1 Text 名字\nA2 Text 001\nB2 Text 张三");
        QTest::newRow("text named .xlsx") << QByteArray("学号,名字\n") << "成绩.xlsx"
                                          << QStringLiteral("文件已损坏，无法读取：“成绩.xlsx”（不是 .xlsx 格式）。");
        QTest::newRow("text named .doc") << QByteArray("学号,名字\n") << "成绩.doc"
                                         << QStringLiteral(
                                                "这不是表格文件：“成绩.doc”。请选择 .xlsx、.xls 或 .csv 文件。");
        // The zip signature outranks the .csv ending, so the cells come back with their kinds and
        // not all as text.
        QTest::newRow("a workbook named .csv") << xlsx << "成绩.csv" << QStringLiteral("ok: ") + studentList(true);
    }

    void decidesByContentThenName()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, result);
        SheetFile::Opened o = SheetFile::openBytes(bytes, name);
        // A refused file gives the bare message. Where a row expects "ok: ", the missing prefix
        // makes the comparison fail, so one column can hold both outcomes.
        if (!o.ok()) {
            QCOMPARE(o.error, result);
            return;
        }
        const SheetReader::Result r = o.reader->readFirst();
        QCOMPARE(r.ok() ? QStringLiteral("ok: ") + SheetDump(r.sheet) : r.error, result);
    }

    void refusesWhatCannotBeRead()
    {
        // Nothing creates this file, so the path is valid and leads nowhere.
        const QString missing = m_dir.filePath(QStringLiteral("没有.xlsx"));
        QCOMPARE(SheetFile::open(missing).error, QStringLiteral("无法打开文件“没有.xlsx”：文件不存在。"));
        // The message shows the last part of the path only and not where the folder lies.
        QCOMPARE(SheetFile::open(m_dir.path()).error,
                 QStringLiteral("无法打开文件“%1”：这是一个文件夹。").arg(QFileInfo(m_dir.path()).fileName()));
        // A sparse file: refused by its size before anything is read.
        QFile large(m_dir.filePath(QStringLiteral("large.csv")));
        QVERIFY(large.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused.
        QVERIFY(large.resize(SheetLimits::MaxFileBytes + 1));
        large.close();
        QCOMPARE(SheetFile::open(large.fileName()).error,
                 QStringLiteral("表格太大，无法导入：“large.csv”（文件超过 200 MB）。请把它分成几个较小的文件。"));
    }

    // Every input a fuzz target ever crashed on, and every damaged file: a message or rows,
    // never a crash (the fuzz build runs the same cases under AddressSanitizer).
    void fuzzCrashCasesAndDamagedFiles()
    {
        int files = 0;
        for (const QString& folder : { dataFile(QStringLiteral("crashes")), dataFile(QStringLiteral("gen:damaged")) }) {
            QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                // The notes lying beside the crash inputs are no test case and must not count
                // below.
                if (path.endsWith(QLatin1String("README.md")))
                    continue;
                ++files;
                SheetFile::Opened o = SheetFile::open(path);
                const QString error = o.ok() ? readEverySheet(*o.reader) : o.error;
                // A percent sign in a message would be a place such as %1 that no arg() filled.
                QVERIFY2(!error.contains(QLatin1Char('%')), qPrintable(path + QLatin1String(": ") + error));
                // A file that doesn't open must say why; an empty message would leave the user
                // with nothing.
                QVERIFY2(o.ok() || !o.error.isEmpty(), qPrintable(path));
            }
        }
        // A missing or empty folder gives no files, and the loops would then pass without testing
        // anything. The damaged files listed in refusesDamagedAndForeignFiles_data() number 14 by
        // themselves.
        QVERIFY(files >= 14);
    }

    // What the program exports, it reads back: texts, numbers and dates in their places.
    void readsTheProgramsOwnExport()
    {
        TestDatabase db(TestDatabase::smallSchoolSql());
        // The fixed order ties record 0 to sheet row 0 and makes the single cells checked at the
        // end predictable. The records stay open after the export, as they are compared with what
        // is read back.
        auto rs = CurrentDb().openRecordSet(QStringLiteral("SELECT * FROM tblStudent ORDER BY ID"));
        const QString path = m_dir.filePath(QStringLiteral("export.xlsx"));
        QVERIFY(Workbook::write(*rs, path).ok());
        SheetFile::Opened o = SheetFile::open(path);
        QVERIFY2(o.ok(), qPrintable(o.error));
        const SheetReader::Result r = o.reader->readFirst();
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Equal counts mean that the export has no heading row, so row and column numbers match
        // those of the records directly.
        QCOMPARE(r.sheet.rowCount(), rs->RecordCount());
        for (int row = 0; row < rs->RecordCount(); ++row) {
            for (int col = 0; col < rs->FieldCount(); ++col) {
                const QVariant v = rs->valueAt(row, col);
                const SheetCell& cell = r.sheet.cell(row, col);
                const QString where = CellName(row, col) + QLatin1Char(' ') + rs->FieldName(col);
                // Asked first because a null value still has a type and would otherwise reach one
                // of the comparisons below. Null and empty text look the same in the sheet: both
                // are empty cells.
                if (v.isNull() || v.toString().isEmpty())
                    QVERIFY2(cell.isEmpty(), qPrintable(where));
                else if (v.typeId() == QMetaType::QDate)
                    QCOMPARE(cell.date(), v.toDate());
                else if (v.typeId() == QMetaType::QString)
                    QCOMPARE(cell.text, v.toString());
                else
                    QCOMPARE(cell.number, v.toDouble());
            }
        }
        // The loop compares texts without their kind, and a number cell showing 1001 would pass
        // there. These checks make sure that a student number was written as text and a birthday
        // as a date.
        QCOMPARE(r.sheet.cell(0, 1).text, QStringLiteral("1001"));
        QCOMPARE(r.sheet.cell(0, 1).kind, SheetCell::Kind::Text);
        QCOMPARE(r.sheet.cell(0, 9).kind, SheetCell::Kind::Date);
    }
};

QTEST_GUILESS_MAIN(TestSheetFile)
#include "tst_sheetfile.moc"
