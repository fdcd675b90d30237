// Times the workbook export of a full sheet: 32,767 students with all twelve columns filled.
#include "Schema.h"
#include "Workbook.h"
#include "clsCurrentDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

// Builds a throwaway school in a temporary folder, runs one query for its students and writes that
// same record set to three workbooks in turn. Each run prints its own time, file size and any
// error; the time to open the query is kept apart and printed last.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("Data.mdb"));
    Schema::createDatabase(db);
    UseDatabaseFile(db);
    // The recursive n counts from 1 to 32767, and every column is computed from i, so each run
    // gets the same data. Row 1 is 学号 202400001, 女, age 13, born 2010-01-02, ClassID 2, YearID 2.
    CurrentDb().ExeSql(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 32767) "
        "INSERT INTO tblStudent (学号, 名字, 性别, 年龄, 联系电话, 家庭地址, 民族, 籍贯, 出生年月日, ClassID, YearID) "
        "SELECT printf('2024%05d', i), '学生' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, 12 + i % 4, "
        "printf('139%08d', i), '江苏省南京市鼓楼区北京西路' || i || '号', '汉', '江苏南京', "
        "date('2010-01-01', '+' || (i % 1500) || ' days'), 1 + i % 8, 1 + i % 3 FROM n"));

    QElapsedTimer open;
    open.start();
    auto rs = CurrentDb().OpenRecordset(QStringLiteral("SELECT * FROM tblStudent"));
    const qint64 openMs = open.elapsed();

    for (int run = 1; run <= 3; ++run) {
        const QString out = dir.filePath(QStringLiteral("export%1.xlsx").arg(run));
        QElapsedTimer t;
        t.start();
        const Workbook::Report report = Workbook::write(*rs, out);
        const qint64 ms = t.elapsed();
        // The size is read after the clock has been sampled, in units of a million bytes.
        std::printf("workbook %d: %d rows x %d columns in %lld ms, %.2f MB%s%s\n", run, report.rowsWritten,
                    rs->FieldCount(), static_cast<long long>(ms), QFileInfo(out).size() / 1e6,
                    report.ok() ? "" : ", error: ", qPrintable(report.error));
    }
    std::printf("(reading the result set: %lld ms)\n", static_cast<long long>(openMs));
    // Closed before dir goes out of scope, since its destructor deletes the folder holding the
    // database.
    CloseDatabase();
    return 0;
}
