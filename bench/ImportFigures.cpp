// SPDX-License-Identifier: GPL-3.0-or-later
// The figures of the import and of the record of mark changes: a file of the large school read,
// checked and written as `veltrane-admin import` does it; one exam's marks per question of the
// whole school; and 1,000 marks recorded with their rows in the record against the same writes
// without them.
#include "bench/BenchData.h"
#include "bench/Figures.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/data/NewDatabase.h"
#include "core/db/BatchInsert.h"
#include "core/db/Engine.h"
#include "core/db/Schema.h"
#include "core/import/ImportService.h"
#include "core/marks/MarkEntry.h"
#include "core/marks/MarkWriter.h"
#include "core/services/NameListService.h"
#include "core/sheets/CellText.h"

#include <QFile>
#include <QHash>

#include <cmath>

namespace Figures {

namespace {

// An empty school with the large school's grades and classes, for 3,240 new students.
QString emptySchool(const Args& a)
{
    UseDatabaseFile(a.database);
    const QStringList grades = NameListService::names(CurrentDb(), NameListService::List::Year);
    const QStringList classes = NameListService::names(CurrentDb(), NameListService::List::Class);
    CloseDatabase();
    const QString path = a.scratch + QStringLiteral("/empty.mdb");
    QFile::remove(path);
    Schema::createDatabase(path, [&](Engine& e) {
        for (const QString& g : grades)
            e.execute(QStringLiteral("INSERT INTO tblYear (年级名称) VALUES (?)"), { g });
        for (const QString& c : classes)
            e.execute(QStringLiteral("INSERT INTO tblClass (班级名称) VALUES (?)"), { c });
    });
    return path;
}

// Students into an empty school, or one exam's marks into a new exam of the school: the file
// read, its columns recognised, every row checked and everything written in one transaction
// with its record, as `veltrane-admin import` does.
void importSheet(const Args& a)
{
    const QString content = a.option(QStringLiteral("content"), QStringLiteral("marks"));
    const SheetFileMade file = MakeSheetFile(a, content, a.option(QStringLiteral("format"), QStringLiteral("xlsx")));
    Import::Options options;
    if (content == QLatin1String("students")) {
        options.kind = Import::Kind::Students;
        UseDatabaseFile(emptySchool(a));
    } else {
        options.kind = Import::Kind::Marks;
        UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
        options.exam = AddBenchExam();
    }
    const int subjects = options.kind == Import::Kind::Marks
        ? CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblSubject")).toInt()
        : 0;
    Import::Report report;
    QElapsedTimer total;
    total.start();
    Import::ReadSheet read;
    Timed(QStringLiteral("read"), [&] { read = Import::ReadFile(file.path); });
    if (!read.ok())
        Fail(read.error);
    Timed(QStringLiteral("import"), [&] {
        report = Import::Run(CurrentDb(), read.sheet, Import::Propose(CurrentDb(), read.sheet, options.kind), options,
                             ChangeContext::Tool(QStringLiteral("benchmark")));
    });
    Report(QStringLiteral("total"), Ms(total));
    if (!report.ok())
        Fail(report.summary() + QLatin1Char('\n') + report.problemLines().mid(0, 5).join(QLatin1Char('\n')));
    const int students = file.rows - 2;
    const int written = options.kind == Import::Kind::Marks ? report.marksAdded : report.studentsAdded;
    const int expected = options.kind == Import::Kind::Marks ? students * subjects - report.marksBlank : students;
    if (written != expected)
        Fail(QStringLiteral("wrote %1 rows instead of %2").arg(written).arg(expected));
    // The exam's own rows: a school on a server keeps the record of the runs before.
    if (options.kind == Import::Kind::Marks
        && CurrentDb()
                .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog WHERE 考试名称 = ?"), { options.exam })
                .toInt()
            != written)
        Fail(QStringLiteral("the record does not have a row for every mark"));
    CloseDatabase();
}

// The floor of the marks' import: the same marks (those of the exam with the most marks, copied
// into a new exam in student order, as the import writes them) and a row of the record for each,
// inserted by two INSERT … SELECT statements in one transaction of a plain run of the sqlite3
// shell, with the settings the program opens the file with. The sum of the shell's own timings.
void importFloor(const Args& a)
{
    const QString copy = BenchData::WorkingCopy(a.database, a.scratch);
    UseDatabaseFile(copy);
    AddBenchExam();
    CloseDatabase();
    const QByteArray script = R"SQL(PRAGMA synchronous = FULL;
PRAGMA cache_size = -16384;
PRAGMA temp_store = MEMORY;
CREATE TEMP TABLE src AS SELECT e.SubjectID AS sj, e.StudentID AS st, e.Mark AS m FROM tblExam e
 WHERE e.ExamID = (SELECT ExamID FROM tblExam GROUP BY ExamID ORDER BY count(*) DESC, ExamID LIMIT 1);
.timer on
BEGIN IMMEDIATE;
INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark)
 SELECT sj, st, (SELECT MAX(ID) FROM tblExamInfo), m FROM src ORDER BY st, sj;
INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, 新成绩, 来源)
 SELECT '2024-11-05T09:30:00+08:00', 'root', 'office', st, s.学号, (SELECT MAX(ID) FROM tblExamInfo), '基准测试录入考试',
        sj, j.科目, NULL, m, 'veltrane-admin benchmark'
 FROM src JOIN tblStudent s ON s.ID = st JOIN tblSubject j ON j.ID = sj ORDER BY st, sj;
COMMIT;
)SQL";
    const QList<double> ms = SqliteShellTimings(copy, script);
    if (ms.size() != 4)
        Fail(QStringLiteral("sqlite3 printed %1 timings instead of 4").arg(ms.size()));
    Report(QStringLiteral("total"), ms[0] + ms[1] + ms[2] + ms[3]);
}

// The statements of MarkEntry::Record without the record of the change: the look-ups, the range,
// the existing mark, and in one transaction the student's look-up and the one write.
void recordWithoutLog(qint64 student, const QString& subject, const QString& exam, double mark)
{
    const qint64 subjectId = NameLists::keyOf(CurrentDb(), NameLists::List::Subject, subject).value_or(0);
    const qint64 examId = NameLists::keyOf(CurrentDb(), NameLists::List::ExamInfo, exam).value_or(0);
    if (!MarkRanges::Load(CurrentDb()).of(subjectId, examId).contains(mark))
        Fail(QStringLiteral("a mark out of range"));
    CurrentDb().openRecordSet(
        QStringLiteral("SELECT Mark FROM tblExam WHERE StudentID = ? AND SubjectID = ? AND ExamID = ?"),
        { student, subjectId, examId }, Database::Access::ReadOnly);
    CurrentDb().transaction([&] {
        CurrentDb().queryValue(QStringLiteral("SELECT ID FROM tblStudent WHERE ID = ?"), { student });
        MarkRanges::Load(CurrentDb());
        CurrentDb().execute(
            QStringLiteral("INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark) VALUES (?, ?, ?, ?) "
                           "ON CONFLICT (StudentID, SubjectID, ExamID) DO UPDATE SET Mark = excluded.Mark"),
            { subjectId, student, examId, mark });
    });
}

// 1,000 first marks of a new exam, 9 subjects for each of 112 students, recorded with their rows
// in the record (the program) and without them (the same writes of the marks alone), the two
// taken in turns on the same file so that the disk and the other work on the machine weigh on
// both alike: one by one, each in its own transaction as 成绩录入 writes them (--way single), or
// all in one transaction, many to a statement, as the mark sheet and the import write them
// (--way batch; four turns of each). Reports "plain" and "logged", each the sum of its turns.
void markLog(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const int marks = a.number(QStringLiteral("marks"), 1000);
    const bool batch = a.option(QStringLiteral("way"), QStringLiteral("single")) == QLatin1String("batch");
    const int turns = batch ? 4 : 1;
    const auto subjects = CurrentDb().openRecordSet(QStringLiteral("SELECT ID, 科目 FROM tblSubject ORDER BY ID"));
    const auto students = CurrentDb().openRecordSet(QStringLiteral("SELECT ID FROM tblStudent ORDER BY ID"));
    const int perStudent = subjects->RecordCount();
    const ChangeContext context = ChangeContext::Tool(QStringLiteral("benchmark"));
    const auto student = [&](int i) { return students->valueAt(i / perStudent, 0).toLongLong(); };
    const auto mark = [](int i) { return 40 + (i * 7) % 60 + 0.5; };
    // A new exam for every turn of each kind, so that every mark is a first entry.
    const auto newExam = [](const QString& name) {
        CurrentDb().execute(QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES (?)"), { name });
        return CurrentDb().queryValue(QStringLiteral("SELECT MAX(ID) FROM tblExamInfo")).toLongLong();
    };
    double plain = 0;
    double logged = 0;
    QList<qint64> exams[2];
    for (int turn = 0; turn < turns; ++turn) {
        for (int withLog = 0; withLog < 2; ++withLog) {
            const QString name = QStringLiteral("基准测试%1%2").arg(withLog ? "有记录" : "无记录").arg(turn);
            const qint64 examId = newExam(name);
            exams[withLog] << examId;
            QElapsedTimer t;
            t.start();
            if (batch) {
                CurrentDb().transaction([&] {
                    QList<MarkWriter::Entry> entries;
                    for (int i = 0; i < marks; ++i)
                        entries << MarkWriter::Entry {
                            { student(i), subjects->valueAt(i % perStudent, 0).toLongLong(), examId }, mark(i), {}
                        };
                    if (withLog) {
                        MarkWriter writer(CurrentDb(), context);
                        writer.preloadExam(examId);
                        writer.setMany(entries);
                        return;
                    }
                    BatchInsert added(CurrentDb().engine(), QStringLiteral("tblExam"),
                                      { QStringLiteral("SubjectID"), QStringLiteral("StudentID"),
                                        QStringLiteral("ExamID"), QStringLiteral("Mark") });
                    for (const MarkWriter::Entry& e : std::as_const(entries))
                        added.add({ e.key.subject, e.key.student, e.key.exam, e.mark });
                    added.finish();
                });
            }
            (withLog ? logged : plain) += batch ? Ms(t) : 0;
        }
    }
    if (!batch) {
        // One by one, each mark with and without its record in turn.
        for (int i = 0; i < marks; ++i) {
            const QString subject = subjects->textAt(i % perStudent, 1);
            QElapsedTimer t;
            t.start();
            recordWithoutLog(student(i), subject, QStringLiteral("基准测试无记录0"), mark(i));
            plain += Ms(t);
            t.start();
            MarkEntry::Record(CurrentDb(), context, student(i), subject, QStringLiteral("基准测试有记录0"),
                              QString::number(mark(i)), [] { return true; });
            logged += Ms(t);
        }
    }
    Report(QStringLiteral("plain"), plain);
    Report(QStringLiteral("logged"), logged);
    for (int withLog = 0; withLog < 2; ++withLog) {
        for (qint64 exam : std::as_const(exams[withLog])) {
            if (CurrentDb()
                    .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE ExamID = ?"), { exam })
                    .toInt()
                != marks)
                Fail(QStringLiteral("exam %1 has not %2 marks").arg(exam).arg(marks));
        }
    }
    if (CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt() != turns * marks)
        Fail(QStringLiteral("the record does not have one row for every mark recorded with it"));
    CloseDatabase();
}

// The exam the school's latest papers belong to.
qint64 latestPaperExam()
{
    const QVariant exam = CurrentDb().queryValue(QStringLiteral("SELECT MAX(ExamID) FROM tblPaper"));
    if (exam.isNull())
        Fail(QStringLiteral("the school has no papers (BenchData::PaperSchool)"));
    return exam.toLongLong();
}

QString csvField(const QString& text)
{
    return text.contains(u',') ? u'"' + text + u'"' : text;
}

// One sheet per subject of the latest exam with papers, as scanning systems export them: 学号,
// 姓名, a column per question and 总分, with rows of 满分 and 答案 under the heading; letters for
// the objective questions, marks for the others; a student who was absent an empty row. UTF-8 with
// a byte order mark. Returns the files with their subjects and the marks per question in them.
struct ItemFile
{
    QString path;
    QString subject;
    qint64 questionMarks = 0;
};
QList<ItemFile> itemFiles(const QString& folder)
{
    const qint64 exam = latestPaperExam();
    QList<ItemFile> files;
    const auto subjects = CurrentDb().query(QStringLiteral("SELECT p.ID, j.科目 FROM tblPaper p JOIN tblSubject j ON "
                                                           "j.ID = p.SubjectID WHERE p.ExamID = ? ORDER BY j.ID"),
                                            { exam });
    const auto students = CurrentDb().query(QStringLiteral("SELECT ID, 学号, 名字 FROM tblStudent ORDER BY 学号"));
    for (int p = 0; p < subjects->rowCount(); ++p) {
        ItemFile file { folder + QStringLiteral("/items-%1.csv").arg(p), subjects->textAt(p, 1), 0 };
        const auto items = CurrentDb().query(
            QStringLiteral("SELECT ID, 题号, 满分, 答案 FROM tblPaperItem WHERE PaperID = ? ORDER BY 序号"),
            { subjects->intAt(p, 0) });
        QHash<qint64, int> column;
        QStringList heading { QStringLiteral("学号"), QStringLiteral("姓名") };
        QStringList fulls { QStringLiteral("满分"), QString() };
        QStringList keys { QStringLiteral("答案"), QString() };
        for (int i = 0; i < items->rowCount(); ++i) {
            column.insert(items->intAt(i, 0), i);
            heading << csvField(items->textAt(i, 1));
            fulls << CellText::FromNumber(items->numberAt(i, 2));
            keys << (items->isNull(i, 3) ? QString() : items->textAt(i, 3));
        }
        heading << QStringLiteral("总分");
        const auto marks = CurrentDb().query(
            QStringLiteral("SELECT StudentID, ItemID, Mark, 作答 FROM tblItemMark WHERE PaperID = ?"),
            { subjects->intAt(p, 0) });
        QHash<qint64, QStringList> cells;
        QHash<qint64, double> totals;
        for (int r = 0; r < marks->rowCount(); ++r) {
            QStringList& row = cells[marks->intAt(r, 0)];
            if (row.isEmpty())
                row = QStringList(items->rowCount(), QString());
            row[column.value(marks->intAt(r, 1))]
                = marks->isNull(r, 3) ? CellText::FromNumber(marks->numberAt(r, 2)) : marks->textAt(r, 3);
            totals[marks->intAt(r, 0)] += marks->numberAt(r, 2);
            ++file.questionMarks;
        }
        QString text = heading.join(u',') + u'\n' + fulls.join(u',') + u'\n' + keys.join(u',') + u'\n';
        for (int s = 0; s < students->rowCount(); ++s) {
            const qint64 id = students->intAt(s, 0);
            text += students->textAt(s, 1) + u',' + students->textAt(s, 2) + u',';
            if (cells.contains(id))
                text += cells.value(id).join(u',') + u','
                    + CellText::FromNumber(std::round(totals.value(id) * 1e6) / 1e6);
            text += u'\n';
        }
        QFile out(file.path);
        if (!out.open(QIODevice::WriteOnly) || out.write(QByteArray("\xEF\xBB\xBF") + text.toUtf8()) < 0)
            Fail(QStringLiteral("cannot write %1").arg(file.path));
        files << file;
    }
    return files;
}

// One exam's marks per question for the whole school into a new exam, a file per subject, each
// read, checked and written in one transaction with its record as `veltrane-admin import items`
// does it: then every subject mark of the exam is the sum of its questions'.
void importItems(const Args& a)
{
    UseDatabaseFile(BenchData::WorkingCopy(a.database, a.scratch));
    const QList<ItemFile> files = itemFiles(a.scratch);
    Import::Options options;
    options.kind = Import::Kind::Items;
    options.exam = AddBenchExam();
    double reading = 0;
    qint64 expected = 0;
    QElapsedTimer total;
    total.start();
    for (const ItemFile& f : files) {
        QElapsedTimer t;
        t.start();
        const Import::ReadSheet read = Import::ReadFile(f.path);
        reading += Ms(t);
        if (!read.ok())
            Fail(read.error);
        options.subject = f.subject;
        const Import::Report report
            = Import::Run(CurrentDb(), read.sheet, Import::ProposeItems(read.sheet, std::nullopt), options,
                          ChangeContext::Tool(QStringLiteral("benchmark")));
        if (!report.ok())
            Fail(report.summary() + QLatin1Char('\n') + report.problemLines().mid(0, 5).join(QLatin1Char('\n')));
        if (report.questionMarks != f.questionMarks)
            Fail(QStringLiteral("%1: %2 marks per question imported instead of %3")
                     .arg(f.subject)
                     .arg(report.questionMarks)
                     .arg(f.questionMarks));
        expected += f.questionMarks;
    }
    Report(QStringLiteral("total"), Ms(total));
    Report(QStringLiteral("read"), reading);
    const qint64 exam = CurrentDb().queryValue(QStringLiteral("SELECT MAX(ID) FROM tblExamInfo")).toLongLong();
    const qint64 stored = CurrentDb()
                              .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblItemMark m JOIN tblPaper p ON p.ID = "
                                                         "m.PaperID WHERE p.ExamID = ?"),
                                          { exam })
                              .toLongLong();
    const qint64 differ
        = CurrentDb()
              .queryValue(
                  QStringLiteral("SELECT COUNT(*) FROM tblExam e WHERE e.ExamID = ? AND e.Mark <> (SELECT SUM(m.Mark) "
                                 "FROM tblItemMark m JOIN tblPaper p ON p.ID = m.PaperID WHERE p.ExamID = e.ExamID "
                                 "AND p.SubjectID = e.SubjectID AND m.StudentID = e.StudentID)"),
                  { exam })
              .toLongLong();
    const qint64 records = CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toLongLong();
    const qint64 subjectMarks
        = CurrentDb()
              .queryValue(QStringLiteral("SELECT COUNT(*) FROM tblExam WHERE ExamID = ?"), { exam })
              .toLongLong();
    if (stored != expected || differ != 0 || records != stored + subjectMarks)
        Fail(QStringLiteral("%1 marks per question stored of %2, %3 subject marks not their sum, %4 rows in the "
                            "record for %5 marks")
                 .arg(stored)
                 .arg(expected)
                 .arg(differ)
                 .arg(records)
                 .arg(stored + subjectMarks));
    CloseDatabase();
}

// The floor of that import: the same papers, marks per question (copied from the latest exam into
// a new one, subject by subject, each in its transaction as the import writes them), their sums
// as the subject marks and a row of the record for each, by INSERT … SELECT statements in a plain
// run of the sqlite3 shell with the program's settings. The sum of the shell's own timings.
void importItemsFloor(const Args& a)
{
    const QString copy = BenchData::WorkingCopy(a.database, a.scratch);
    UseDatabaseFile(copy);
    const qint64 from = latestPaperExam();
    AddBenchExam();
    const auto subjects = CurrentDb().query(
        QStringLiteral("SELECT SubjectID FROM tblPaper WHERE ExamID = ? ORDER BY SubjectID"), { from });
    CloseDatabase();
    QByteArray script = QStringLiteral(R"SQL(PRAGMA synchronous = FULL;
PRAGMA cache_size = -16384;
PRAGMA temp_store = MEMORY;
CREATE TEMP TABLE src AS SELECT p.SubjectID AS sj, m.StudentID AS st, i.序号 AS n, i.题号 AS q, m.Mark AS mk, m.作答 AS an
 FROM tblItemMark m JOIN tblPaper p ON p.ID = m.PaperID JOIN tblPaperItem i ON i.ID = m.ItemID WHERE p.ExamID = %1;
CREATE TEMP TABLE ex AS SELECT MAX(ID) AS id, (SELECT 考试名称 FROM tblExamInfo WHERE ID = (SELECT MAX(ID) FROM tblExamInfo)) AS name FROM tblExamInfo;
.timer on
)SQL")
                            .arg(from)
                            .toUtf8();
    for (int s = 0; s < subjects->rowCount(); ++s) {
        script += QStringLiteral(R"SQL(BEGIN IMMEDIATE;
INSERT INTO tblPaper (ExamID, SubjectID) SELECT id, %2 FROM ex;
INSERT INTO tblPaperItem (PaperID, 序号, 题号, 满分, 题型, 答案, 部分分, 选项数, 知识点)
 SELECT (SELECT MAX(ID) FROM tblPaper), i.序号, i.题号, i.满分, i.题型, i.答案, i.部分分, i.选项数, i.知识点
 FROM tblPaperItem i JOIN tblPaper p ON p.ID = i.PaperID WHERE p.ExamID = %1 AND p.SubjectID = %2 ORDER BY i.序号;
INSERT INTO tblItemMark (PaperID, StudentID, ItemID, Mark, 作答)
 SELECT (SELECT MAX(ID) FROM tblPaper), s.st, i.ID, s.mk, s.an FROM src s
 JOIN tblPaperItem i ON i.PaperID = (SELECT MAX(ID) FROM tblPaper) AND i.序号 = s.n WHERE s.sj = %2 ORDER BY s.st, s.n;
INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, 新成绩, 来源, 题号)
 SELECT '2024-11-05T09:30:00+08:00', 'root', 'office', s.st, t.学号, ex.id, ex.name, %2, j.科目, NULL, s.mk,
        'veltrane-admin benchmark', s.q
 FROM src s JOIN tblStudent t ON t.ID = s.st JOIN tblSubject j ON j.ID = %2 JOIN ex WHERE s.sj = %2 ORDER BY s.st, s.n;
INSERT INTO tblExam (SubjectID, StudentID, ExamID, Mark)
 SELECT %2, st, (SELECT id FROM ex), SUM(mk) FROM src WHERE sj = %2 GROUP BY st ORDER BY st;
INSERT INTO tblMarkLog (时间, 用户, 计算机, StudentID, 学号, ExamID, 考试名称, SubjectID, 科目, 原成绩, 新成绩, 来源)
 SELECT '2024-11-05T09:30:00+08:00', 'root', 'office', s.st, t.学号, ex.id, ex.name, %2, j.科目, NULL, SUM(s.mk),
        'veltrane-admin benchmark'
 FROM src s JOIN tblStudent t ON t.ID = s.st JOIN tblSubject j ON j.ID = %2 JOIN ex WHERE s.sj = %2 GROUP BY s.st ORDER BY s.st;
COMMIT;
)SQL")
                      .arg(from)
                      .arg(subjects->intAt(s, 0))
                      .toUtf8();
    }
    const QList<double> ms = SqliteShellTimings(copy, script);
    if (ms.size() != 8 * subjects->rowCount())
        Fail(QStringLiteral("sqlite3 printed %1 timings instead of %2").arg(ms.size()).arg(8 * subjects->rowCount()));
    double sum = 0;
    for (double m : ms)
        sum += m;
    Report(QStringLiteral("total"), sum);
}

} // namespace

QList<Figure> importFigures()
{
    return {
        { QStringLiteral("import-items"), false, importItems },
        { QStringLiteral("import-items-floor"), false, importItemsFloor },
        { QStringLiteral("import-sheet"), false, importSheet },
        { QStringLiteral("import-floor"), false, importFloor },
        { QStringLiteral("mark-log"), false, markLog },
    };
}

} // namespace Figures
