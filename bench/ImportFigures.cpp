// The figures of the import and of the record of mark changes: a file of the large school read,
// checked and written as `veltrane-admin import` does it; and 1,000 marks recorded with their
// rows in the record against the same writes without them.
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

#include <QFile>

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
    if (options.kind == Import::Kind::Marks
        && CurrentDb().queryValue(QStringLiteral("SELECT COUNT(*) FROM tblMarkLog")).toInt() != written)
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

} // namespace

QList<Figure> importFigures()
{
    return {
        { QStringLiteral("import-sheet"), false, importSheet },
        { QStringLiteral("import-floor"), false, importFloor },
        { QStringLiteral("mark-log"), false, markLog },
    };
}

} // namespace Figures
