// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/data/Database.h"
#include "core/reports/ExamStatistics.h"
#include "core/reports/ReportTables.h"
#include "core/reports/ReportWorkbook.h"
#include "tests/support/ReportFixture.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every cell of every sheet as [value, number format, bold], read by openpyxl: what a
// spreadsheet program would show, independent of how the file was written.
QJsonObject readBack(const QString& path)
{
    // Python receives the path as sys.argv[1] because -c itself takes argv[0]. The script lines
    // must stay at column zero, as the raw string keeps their indentation. iter_rows yields full
    // rectangles, so an empty cell still appears, with the value null.
    const QString script = QStringLiteral(R"PY(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {}
for ws in book.worksheets:
    out[ws.title] = [[[c.value, c.number_format, bool(c.font.b)] for c in row] for row in ws.iter_rows()]
print(json.dumps(out, ensure_ascii=False))
)PY");
    QProcess p;
    // The Debian python3, for which python3-openpyxl is installed.
    p.start(QStringLiteral("/usr/bin/python3"), { QStringLiteral("-c"), script, path });
    // waitForFinished is false when the interpreter cannot start as well as after a minute, and it
    // has to come first because the exit code means something only once the process has ended.
    // qFatal aborts the whole test program, so callers need no error path.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("openpyxl could not read %s: %s", qPrintable(path), p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace

class TestReportWorkbook : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;

private slots:
    void init() { m_db = std::make_unique<TestDatabase>(ReportFixtureSql()); }
    // Frees the database before the next init(). Without this the new one would be built while the
    // old still existed, since the assignment deletes the old object last.
    void cleanup() { m_db.reset(); }

    void bothPagesWithTitlesHeadingsAndFormats()
    {
        const auto s = Reports::ExamStatistics::Load(CurrentDb(), QStringLiteral("初一"), QStringLiteral("期中"));
        const QString path = m_dir.filePath(QStringLiteral("统计.xlsx"));
        QCOMPARE(Reports::WriteReportWorkbook(Reports::StatisticsSheets(s, 10), path), QString());
        const QJsonObject book = readBack(path);
        // QJsonObject returns its keys sorted, so this proves which sheets exist, not their order
        // in the workbook.
        QCOMPARE(book.keys(), (QStringList { "分数段", "成绩统计" }));

        const QJsonArray stats = book[QStringLiteral("成绩统计")].toArray();
        const auto cell = [&](const QJsonArray& sheet, int r, int c) { return sheet[r].toArray()[c].toArray(); };
        QCOMPARE(cell(stats, 0, 0)[0].toString(), QStringLiteral("期中 初一 成绩统计"));
        QVERIFY(cell(stats, 0, 0)[2].toBool());
        QCOMPARE(cell(stats, 1, 3)[0].toString(), QStringLiteral("缺考人数"));
        QCOMPARE(cell(stats, 1, 4)[0].toString(), QStringLiteral("平均分"));
        QVERIFY(cell(stats, 1, 4)[2].toBool());
        // 一班 语文: 4 sat, average 67.5, pass rate 75 % as the fraction 0.75, place 2.
        QCOMPARE(cell(stats, 2, 0)[0].toString(), QStringLiteral("一班"));
        QCOMPARE(cell(stats, 2, 2)[0].toDouble(), 4.0);
        QCOMPARE(cell(stats, 2, 2)[1].toString(), QStringLiteral("0"));
        QCOMPARE(cell(stats, 2, 4)[0].toDouble(), 67.5);
        QCOMPARE(cell(stats, 2, 4)[1].toString(), QStringLiteral("0.00"));
        QCOMPARE(cell(stats, 2, 9)[0].toDouble(), 0.75);
        QCOMPARE(cell(stats, 2, 9)[1].toString(), QStringLiteral("0.00%"));
        // 全年级 总分: no place.
        QCOMPARE(stats.size(), 2 + 4 * 3);
        QVERIFY(cell(stats, stats.size() - 1, 13)[0].isNull());

        // One table per subject and one for the total, a blank row between them.
        const QJsonArray bands = book[QStringLiteral("分数段")].toArray();
        QCOMPARE(cell(bands, 0, 0)[0].toString(), QStringLiteral("期中 初一 语文 分数段（满分 100，每段 10 分）"));
        QCOMPARE(cell(bands, 1, 4)[0].toString(), QStringLiteral("全年级"));
        QCOMPARE(cell(bands, 2, 0)[0].toString(), QStringLiteral("[90,100]"));
        QCOMPARE(cell(bands, 2, 2)[0].toDouble(), 1.0); // 二班's 97.5
        // Title 0, heading 1, ten bands in rows 2 to 11 and the blank row 12 put the second title
        // at row 13.
        QCOMPARE(cell(bands, 13, 0)[0].toString(), QStringLiteral("期中 初一 数学 分数段（满分 100，每段 10 分）"));
    }

    void aFailedWriteLeavesNoFile()
    {
        // The parent folder does not exist, so the write has to report an error instead of
        // creating the folder.
        const QString path = m_dir.filePath(QStringLiteral("没有的文件夹/统计.xlsx"));
        const QString error = Reports::WriteReportWorkbook({ { QStringLiteral("表"), {} } }, path);
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestReportWorkbook)
#include "tst_reportworkbook.moc"
