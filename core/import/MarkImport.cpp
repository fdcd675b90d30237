// Marks from a sheet, in either shape: one row per student with a column per subject, or one
// row per mark (学号, 考试, 科目, 成绩). Students are found by 学号, or by 名字 within a grade
// and class; the exam is the one chosen for every row, or each row's 考试 cell.
#include "core/data/Database.h"
#include "core/db/DbError.h"
#include "core/db/Engine.h"
#include "core/import/CellValues.h"
#include "core/import/Importers.h"
#include "core/import/MappedRow.h"
#include "core/import/NameIndex.h"
#include "core/marks/MarkRange.h"
#include "core/marks/MarkWriter.h"
#include "core/sheets/CellText.h"

#include <QHash>

namespace Import {

namespace {

struct Student
{
    qint64 id = 0;
    QString number;
    QString name;
};

// Every student, by 学号 and by grade, class and name.
class Students
{
public:
    explicit Students(Database& db)
    {
        const auto rows
            = db.query(QStringLiteral("SELECT ID, 学号, 名字, YearID, ClassID FROM tblStudent ORDER BY ID"), {});
        m_byNumber.reserve(rows->rowCount());
        for (int r = 0; r < rows->rowCount(); ++r) {
            const Student s { rows->intAt(r, 0), rows->textAt(r, 1), rows->textAt(r, 2) };
            m_byNumber.insert(FoldName(s.number), s);
            m_byName[placeKey(rows->intAt(r, 3), rows->intAt(r, 4), s.name)] << s;
        }
    }
    std::optional<Student> byNumber(const QString& number) const
    {
        const auto it = m_byNumber.constFind(FoldName(number));
        return it == m_byNumber.cend() ? std::nullopt : std::optional<Student>(*it);
    }
    QList<Student> byName(qint64 grade, qint64 className, const QString& name) const
    {
        return m_byName.value(placeKey(grade, className, name));
    }

private:
    static QString placeKey(qint64 grade, qint64 className, const QString& name)
    {
        return QStringLiteral("%1/%2/").arg(grade).arg(className) + FoldName(name);
    }
    QHash<QString, Student> m_byNumber;
    QHash<QString, QList<Student>> m_byName;
};

// A mark to write once every row is checked.
struct Planned
{
    MarkKey key; // the exam's key is below 0 while it is a name still to create
    double value = 0;
};

} // namespace

void ImportMarks(Database& db, const Sheet& sheet, const SheetMapping& mapping, const Options& options,
                 const ChangeContext& context, Report& report, Progress* progress, bool mayCreateNames)
{
    const bool byNumber = mapping.has(Field::StudentNo);
    NameIndex exams(db, NameListService::List::ExamInfo);
    NameIndex subjects(db, NameListService::List::Subject);
    NameIndex grades(db, NameListService::List::Year);
    NameIndex classes(db, NameListService::List::Class);

    // The exam of every row, when one is chosen.
    std::optional<qint64> chosenExam;
    if (!options.exam.isEmpty()) {
        chosenExam = exams.find(options.exam);
        if (!chosenExam && options.createMissing) {
            if (const QString why = exams.plan(options.exam); !why.isEmpty()) {
                report.failure = why;
                return;
            }
            chosenExam = exams.find(options.exam);
        }
        if (!chosenExam) {
            report.failure
                = QStringLiteral("没有名为“%1”的考试。请先在考试信息中添加，或勾选“新建缺少的名称”（veltrane-admin 用 "
                                 "--create-missing）。")
                      .arg(options.exam);
            return;
        }
    }
    // The grade and class of every row, when students are found by name in a chosen class.
    std::optional<qint64> chosenGrade;
    std::optional<qint64> chosenClass;
    if (!byNumber && !options.grade.isEmpty() && !options.className.isEmpty()) {
        chosenGrade = grades.find(options.grade);
        chosenClass = classes.find(options.className);
        if (!chosenGrade || !chosenClass) {
            report.failure = QStringLiteral("没有%1“%2”。")
                                 .arg(chosenGrade ? QStringLiteral("班级") : QStringLiteral("年级"),
                                      chosenGrade ? options.className : options.grade);
            return;
        }
    }

    // The subject columns of a sheet with one row per student.
    struct SubjectColumn
    {
        int column;
        QString heading;
        qint64 subject;
    };
    QList<SubjectColumn> subjectColumns;
    if (!mapping.isLong()) {
        for (const MappedColumn& c : mapping.columns()) {
            if (c.field == Field::SubjectMark) {
                if (const std::optional<qint64> s = subjects.find(c.subject))
                    subjectColumns << SubjectColumn { c.index, c.heading, *s };
            }
        }
    }

    const Students students(db);
    const MarkRanges ranges = MarkRanges::Load(db);
    MarkWriter writer(db, context);
    QHash<MarkKey, int> seen; // each mark's first row
    QHash<QPair<qint64, qint64>, int> studentRows; // (student, exam) → its row, one row per student
    QList<Planned> planned;

    ForEachRow(sheet, mapping, progress, [&](const MappedRow& row) {
        const auto refuse = [&](Field f, const QString& message) { row.refuse(report, f, message); };

        // The student.
        std::optional<Student> student;
        if (byNumber) {
            const QString number = NumberTextOf(row.cell(Field::StudentNo));
            if (number.isEmpty()) {
                refuse(Field::StudentNo, QStringLiteral("没有学号。"));
                return;
            }
            student = students.byNumber(number);
            if (!student) {
                refuse(Field::StudentNo, QStringLiteral("库中没有学号为 %1 的学生。").arg(number));
                return;
            }
            const QString name = TextOf(row.cell(Field::Name));
            if (!name.isEmpty() && name != student->name)
                report.warn(row.number(), row.columnNumber(Field::Name), row.heading(Field::Name),
                            QStringLiteral("学号 %1 在库中是“%2”，表中写的是“%3”。成绩按学号导入。")
                                .arg(number, student->name, name));
        } else {
            const QString name = TextOf(row.cell(Field::Name));
            if (name.isEmpty()) {
                refuse(Field::Name, QStringLiteral("没有姓名。"));
                return;
            }
            std::optional<qint64> grade = chosenGrade;
            std::optional<qint64> className = chosenClass;
            QString where = QStringLiteral("%1%2").arg(options.grade, options.className);
            if (!chosenGrade) {
                const QString g = TextOf(row.cell(Field::Grade));
                const QString c = TextOf(row.cell(Field::Class));
                if (g.isEmpty() || c.isEmpty()) {
                    refuse(
                        g.isEmpty() ? Field::Grade : Field::Class,
                        QStringLiteral("表中没有学号，要按姓名找学生，需要选择年级和班级，或在表中写明年级和班级。"));
                    return;
                }
                grade = grades.find(g);
                className = classes.find(c);
                if (!grade || !className) {
                    refuse(grade ? Field::Class : Field::Grade,
                           QStringLiteral("没有%1“%2”。")
                               .arg(grade ? QStringLiteral("班级") : QStringLiteral("年级"), grade ? c : g));
                    return;
                }
                where = g + c;
            }
            const QList<Student> found = students.byName(*grade, *className, name);
            if (found.isEmpty()) {
                refuse(Field::Name, QStringLiteral("%1没有名叫“%2”的学生。").arg(where, name));
                return;
            }
            if (found.size() > 1) {
                refuse(Field::Name,
                       QStringLiteral("%1有 %2 名学生叫“%3”，请用学号区分。").arg(where).arg(found.size()).arg(name));
                return;
            }
            student = found.first();
        }

        // The exam.
        std::optional<qint64> exam = chosenExam;
        if (!exam) {
            const QString name = TextOf(row.cell(Field::Exam));
            if (name.isEmpty()) {
                refuse(Field::Exam, QStringLiteral("没有考试名称。"));
                return;
            }
            exam = exams.find(name);
            if (!exam && options.createMissing) {
                if (const QString why = exams.plan(name); !why.isEmpty()) {
                    refuse(Field::Exam, why);
                    return;
                }
                exam = exams.find(name);
            }
            if (!exam) {
                refuse(Field::Exam,
                       QStringLiteral("没有名为“%1”的考试。请先在考试信息中添加，或勾选“新建缺少的名称”（veltrane-"
                                      "admin 用 --create-missing）。")
                           .arg(name));
                return;
            }
        }
        if (*exam > 0)
            writer.preloadExam(*exam);

        if (!mapping.isLong()) {
            const auto place = qMakePair(student->id, *exam);
            if (const auto other = studentRows.constFind(place); other != studentRows.cend()) {
                refuse(byNumber ? Field::StudentNo : Field::Name,
                       QStringLiteral("学号 %1 的成绩在第 %2 行已经有了，一名学生只能有一行。")
                           .arg(student->number)
                           .arg(*other));
                return;
            }
            studentRows.insert(place, row.number());
        }

        // The marks of the row: one per subject column, or the one of its 科目 and 成绩 cells.
        const auto take = [&](int column, const QString& heading, qint64 subject, const SheetCell& cell) {
            const MarkValue mark = MarkOf(cell);
            const auto refuseCell
                = [&](const QString& message) { report.refuse(row.number(), column + 1, heading, message); };
            if (mark.kind == MarkValue::Kind::None) {
                ++report.marksBlank;
                return;
            }
            if (mark.kind == MarkValue::Kind::Bad) {
                refuseCell(QStringLiteral("“%1”不是成绩。").arg(mark.text));
                return;
            }
            const MarkRange range = ranges.of(subject, *exam);
            if (!range.contains(mark.value)) {
                refuseCell(QStringLiteral("成绩 %1 超出了范围：%2。").arg(mark.text, range.describe()));
                return;
            }
            const MarkKey key { student->id, subject, *exam };
            if (const auto other = seen.constFind(key); other != seen.cend()) {
                refuseCell(QStringLiteral("这个成绩在第 %1 行已经有了。").arg(*other));
                return;
            }
            seen.insert(key, row.number());
            const std::optional<double> stored = *exam > 0 ? writer.stored(student->id, subject, *exam) : std::nullopt;
            if (stored && *stored == mark.value) {
                ++report.marksUnchanged;
                return;
            }
            if (stored) {
                switch (options.onExisting) {
                case OnExisting::Stop:
                    refuseCell(QStringLiteral("库中已经有成绩 %1（表中是 %2）。要用表中的成绩替换，请选择“替换”；"
                                              "要保留库中的，请选择“保留”。")
                                   .arg(CellText::FromNumber(*stored), mark.text));
                    return;
                case OnExisting::Keep:
                    ++report.marksKept;
                    return;
                case OnExisting::Replace:
                    ++report.marksReplaced;
                    break;
                }
            } else {
                ++report.marksAdded;
            }
            planned << Planned { key, mark.value };
        };
        if (mapping.isLong()) {
            const QString name = TextOf(row.cell(Field::Subject));
            const std::optional<qint64> subject = subjects.find(name);
            if (!subject) {
                refuse(Field::Subject,
                       name.isEmpty() ? QStringLiteral("没有科目。")
                                      : QStringLiteral("没有名为“%1”的科目（导入不会新建科目）。").arg(name));
                return;
            }
            const int column = mapping.columnOf(Field::Mark);
            take(column, row.heading(Field::Mark), *subject, row.cellAt(column));
        } else {
            for (const SubjectColumn& c : std::as_const(subjectColumns))
                take(c.column, c.heading, c.subject, row.cellAt(c.column));
        }
    });
    report.namesCreated << exams.plannedNames();
    if (!report.ok() || options.dryRun)
        return;

    if (!mayCreateNames && !exams.plannedNames().isEmpty())
        throw NamesToCreate {};
    const QHash<qint64, qint64> examKeys = exams.create(db);
    writer.preloadStudentNumbers();
    QList<MarkWriter::Entry> entries;
    entries.reserve(planned.size());
    for (Planned p : std::as_const(planned)) {
        if (p.key.exam < 0)
            p.key.exam = examKeys.value(p.key.exam);
        entries << MarkWriter::Entry { p.key, p.value };
    }
    // In parts, so that the progress moves and a stop is heard while thousands are written.
    constexpr qsizetype kPart = 2048;
    for (qsizetype i = 0; i < entries.size(); i += kPart) {
        WriteStep(progress, i, entries.size());
        writer.setMany(entries.mid(i, kPart));
    }
}

} // namespace Import
