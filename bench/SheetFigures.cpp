// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of reading spreadsheets, the first step of an import: one exam's marks of the large
// school (a row per student, 学号, 名字 and the nine subjects) and its student list (eleven
// columns), each as an .xlsx with shared strings and a merged title above the heading row, as a
// spreadsheet program saves one, and as a UTF-8 .csv. The file is made from the cached school
// before the clock starts; the figure is SheetFile::open and the read of its first sheet.
#include "bench/ChildProcess.h"
#include "bench/Figures.h"
#include "core/data/Database.h"
#include "core/sheets/SheetFile.h"

#include <QFile>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace Figures {

namespace {

struct Table
{
    QString title;
    QStringList headings;
    QList<QVariantList> rows;
};

// The marks of the exam with the most marks, a row per student in order of 学号.
Table examMarks()
{
    Table t;
    const auto exam = CurrentDb().openRecordSet(QStringLiteral(
        "SELECT e.ExamID, i.考试名称 FROM tblExam e JOIN tblExamInfo i ON i.ID = e.ExamID GROUP BY e.ExamID "
        "ORDER BY count(*) DESC, e.ExamID LIMIT 1"));
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT ID, 科目 FROM tblSubject ORDER BY ID"));
    t.title = exam->textAt(0, 1) + QStringLiteral("成绩");
    t.headings = { QStringLiteral("学号"), QStringLiteral("名字") };
    QString columns;
    for (int i = 0; i < subjects->RecordCount(); ++i) {
        t.headings << subjects->textAt(i, 1);
        columns += QStringLiteral(", MAX(CASE WHEN e.SubjectID = %1 THEN e.Mark END)")
                       .arg(subjects->valueAt(i, 0).toLongLong());
    }
    const auto marks = CurrentDb().openRecordSet(
        QStringLiteral("SELECT s.学号, s.名字") + columns
            + QStringLiteral(" FROM tblStudent s JOIN tblExam e ON e.StudentID = s.ID AND e.ExamID = ? "
                             "GROUP BY s.ID ORDER BY s.学号"),
        { exam->valueAt(0, 0) });
    for (int r = 0; r < marks->RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < marks->FieldCount(); ++c)
            row << marks->valueAt(r, c);
        t.rows << row;
    }
    return t;
}

Table studentList()
{
    Table t;
    t.title = QStringLiteral("学生名单");
    t.headings
        = { QStringLiteral("学号"),       QStringLiteral("名字"),     QStringLiteral("性别"), QStringLiteral("年龄"),
            QStringLiteral("联系电话"),   QStringLiteral("家庭地址"), QStringLiteral("民族"), QStringLiteral("籍贯"),
            QStringLiteral("出生年月日"), QStringLiteral("年级"),     QStringLiteral("班级") };
    const auto students = CurrentDb().openRecordSet(
        QStringLiteral("SELECT 学号, 名字, 性别, 年龄, 联系电话, 家庭地址, 民族, 籍贯, 出生年月日, 年级名称, 班级名称 "
                       "FROM qryStudent ORDER BY 学号"));
    for (int r = 0; r < students->RecordCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < students->FieldCount(); ++c)
            row << students->valueAt(r, c);
        t.rows << row;
    }
    return t;
}

// As a spreadsheet program saves it: shared strings, a date format, the title merged over the
// heading row. 学号 stays text.
void writeXlsx(const Table& t, const QString& path)
{
    lxw_workbook* wb = workbook_new(path.toUtf8().constData());
    if (!wb)
        Fail(QStringLiteral("cannot write %1").arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    worksheet_merge_range(ws, 0, 0, 0, lxw_col_t(t.headings.size() - 1), t.title.toUtf8().constData(), nullptr);
    for (int c = 0; c < t.headings.size(); ++c)
        worksheet_write_string(ws, 1, lxw_col_t(c), t.headings[c].toUtf8().constData(), nullptr);
    for (int r = 0; r < t.rows.size(); ++r) {
        for (int c = 0; c < t.rows[r].size(); ++c) {
            const QVariant& v = t.rows[r][c];
            const auto row = lxw_row_t(r + 2);
            const auto col = lxw_col_t(c);
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                lxw_datetime dt { d.year(), d.month(), d.day(), 0, 0, 0 };
                worksheet_write_datetime(ws, row, col, &dt, date);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) {
                worksheet_write_number(ws, row, col, v.toDouble(), nullptr);
            } else {
                worksheet_write_string(ws, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// UTF-8 with a byte order mark, as Chinese spreadsheet programs save "CSV UTF-8".
void writeCsv(const Table& t, const QString& path)
{
    QByteArray out = "\xEF\xBB\xBF" + t.title.toUtf8() + "\r\n" + t.headings.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const QVariantList& row : t.rows) {
        QStringList fields;
        for (const QVariant& v : row) {
            QString text = v.isNull()            ? QString()
                : v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                 : v.toString();
            if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')))
                text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
            fields << text;
        }
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

} // namespace

SheetFileMade MakeSheetFile(const Args& a, const QString& content, const QString& format)
{
    // A figure on the server makes its sheet from the school's file the server's school was copied
    // from: the same rows.
    UseDatabaseFile(DatabaseLocation::fromText(a.database).isServer() ? a.option(QStringLiteral("source"))
                                                                      : a.database);
    const Table t = content == QLatin1String("students") ? studentList() : examMarks();
    CloseDatabase();
    const SheetFileMade file { a.scratch + QLatin1Char('/') + content + QLatin1Char('.') + format,
                               int(t.rows.size()) + 2, int(t.headings.size()) };
    if (format == QLatin1String("csv"))
        writeCsv(t, file.path);
    else
        writeXlsx(t, file.path);
    return file;
}

namespace {

void readSheet(const Args& a)
{
    const SheetFileMade file = MakeSheetFile(a, a.option(QStringLiteral("content"), QStringLiteral("marks")),
                                             a.option(QStringLiteral("format"), QStringLiteral("xlsx")));
    SheetReader::Result r;
    Timed(QStringLiteral("read"), [&] {
        SheetFile::Opened o = SheetFile::open(file.path);
        if (!o.ok())
            Fail(o.error);
        r = o.reader->readFirst();
    });
    if (!r.ok())
        Fail(r.error);
    if (r.sheet.rowCount() != file.rows || r.sheet.columnCount() != file.columns)
        Fail(QStringLiteral("read %1 rows of %2 columns instead of %3 of %4")
                 .arg(r.sheet.rowCount())
                 .arg(r.sheet.columnCount())
                 .arg(file.rows)
                 .arg(file.columns));
}

// For scale: the same marks workbook read by openpyxl (read-only mode, every value visited) in
// the system's Python; its own clock, without the interpreter's start.
void openpyxlFloor(const Args& a)
{
    const QString path = MakeSheetFile(a, QStringLiteral("marks"), QStringLiteral("xlsx")).path;
    const QByteArray script = "import resource, sys, time\n"
                              "import openpyxl\n"
                              "t = time.perf_counter()\n"
                              "wb = openpyxl.load_workbook(sys.argv[1], read_only=True, data_only=True)\n"
                              "n = sum(1 for row in wb.worksheets[0].iter_rows(values_only=True) for v in row)\n"
                              "ms = (time.perf_counter() - t) * 1000\n"
                              "print('read %f cells %d' % (ms, n))\n"
                              "print('VmHWM: %d kB' % resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)\n";
    const ChildProcess::Result r = ChildProcess::run(QStringLiteral("/usr/bin/python3"),
                                                     { QStringLiteral("-c"), QString::fromUtf8(script), path });
    if (!r.ok())
        Fail(QStringLiteral("openpyxl did not read the file (%1): %2").arg(r.ending(), QString::fromUtf8(r.err)));
    static const QRegularExpression read(QStringLiteral("read ([0-9.]+) cells"));
    const auto m = read.match(QString::fromUtf8(r.out));
    if (!m.hasMatch())
        Fail(QStringLiteral("openpyxl printed no time: %1").arg(QString::fromUtf8(r.out)));
    Report(QStringLiteral("read"), m.captured(1).toDouble());
    ReportPeak(PeakKbOf(r.out));
}

} // namespace

QList<Figure> sheetFigures()
{
    return {
        { QStringLiteral("read-sheet"), false, readSheet },
        { QStringLiteral("openpyxl-floor"), false, openpyxlFloor },
    };
}

} // namespace Figures
