#include "core/reports/GradeExamMarks.h"

#include "core/data/Database.h"
#include "core/marks/FullMarks.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace Reports {

namespace {

// The grade's students with each of their marks in the exam; a student without a mark comes
// once with empty subject columns.
const QString kMarks = QStringLiteral(R"SQL(
SELECT s.ID, s.学号, s.名字, c.ID, c.班级名称, j.ID, j.科目, e.Mark
FROM tblStudent AS s
JOIN tblYear AS y ON y.ID = s.YearID
JOIN tblClass AS c ON c.ID = s.ClassID
LEFT JOIN tblExam AS e ON e.StudentID = s.ID AND e.Mark IS NOT NULL
     AND e.ExamID IN (SELECT ID FROM tblExamInfo WHERE 考试名称 = ?)
     AND e.SubjectID IN (SELECT ID FROM tblSubject)
LEFT JOIN tblSubject AS j ON j.ID = e.SubjectID
WHERE y.年级名称 = ?
ORDER BY s.ID, j.ID, e.ExamID)SQL");

enum Column { StudentKey, Number, Name, ClassKey, ClassName, SubjectKey, SubjectName, Mark };

// Names in the order of their first key.
QStringList inKeyOrder(const QHash<QString, qint64>& firstKey)
{
    std::map<qint64, QString> byKey;
    for (auto it = firstKey.cbegin(); it != firstKey.cend(); ++it)
        byKey.emplace(it.value(), it.key());
    QStringList names;
    for (const auto& [key, name] : byKey)
        names << name;
    return names;
}

void keepFirstKey(QHash<QString, qint64>& firstKey, const QString& name, qint64 key)
{
    auto it = firstKey.find(name);
    if (it == firstKey.end())
        firstKey.insert(name, key);
    else if (key < it.value())
        it.value() = key;
}

} // namespace

std::optional<double> GradeExamMarks::total(const Student& student)
{
    std::optional<double> sum;
    for (const auto& m : student.marks) {
        if (m)
            sum = sum.value_or(0) + *m;
    }
    return sum;
}

MarkLines GradeExamMarks::totalLines() const
{
    MarkLines sum { 0, 0, 0, 0 };
    for (const Subject& s : subjects)
        sum += s.lines;
    return sum;
}

QList<double> GradeExamMarks::marksOf(int subject, int klass) const
{
    QList<double> out;
    for (const Student& s : students) {
        if (klass >= 0 && s.klass != klass)
            continue;
        const std::optional<double> m = subject < 0 ? total(s) : s.marks.value(subject);
        if (m)
            out << *m;
    }
    return out;
}

int GradeExamMarks::subjectIndex(const QString& name) const
{
    for (int i = 0; i < subjects.size(); ++i) {
        if (subjects[i].name == name)
            return i;
    }
    return -1;
}

GradeExamMarks GradeExamMarks::Load(Database& db, const QString& grade, const QString& exam)
{
    const RecordSetPtr rs = db.openRecordSet(kMarks, { exam, grade }, Database::Access::ReadOnly);
    GradeExamMarks out;
    out.grade = grade;
    out.exam = exam;

    QHash<QString, qint64> classKeys;
    QHash<QString, qint64> subjectKeys;
    const int n = rs->RecordCount();
    for (int r = 0; r < n; ++r) {
        keepFirstKey(classKeys, rs->textAt(r, ClassName), rs->valueAt(r, ClassKey).toLongLong());
        if (!rs->valueAt(r, SubjectKey).isNull())
            keepFirstKey(subjectKeys, rs->textAt(r, SubjectName), rs->valueAt(r, SubjectKey).toLongLong());
    }
    out.classes = inKeyOrder(classKeys);
    const FullMarks fullMarks = FullMarks::Load(db, exam);
    for (const QString& name : inKeyOrder(subjectKeys))
        out.subjects << Subject { name, fullMarks.of(name) };

    QHash<QString, int> classIndex;
    for (int i = 0; i < out.classes.size(); ++i)
        classIndex.insert(out.classes[i], i);
    QHash<QString, int> subjectIndex;
    for (int i = 0; i < out.subjects.size(); ++i)
        subjectIndex.insert(out.subjects[i].name, i);

    for (int r = 0; r < n; ++r) {
        const qint64 id = rs->valueAt(r, StudentKey).toLongLong();
        if (out.students.isEmpty() || out.students.last().id != id) {
            Student s;
            s.id = id;
            s.number = rs->textAt(r, Number);
            s.name = rs->textAt(r, Name);
            s.klass = classIndex.value(rs->textAt(r, ClassName));
            s.marks.resize(out.subjects.size());
            out.students << s;
        }
        if (rs->valueAt(r, SubjectKey).isNull())
            continue;
        // Two marks of one subject only come from two exams of one name; the first counts.
        std::optional<double>& mark = out.students.last().marks[subjectIndex.value(rs->textAt(r, SubjectName))];
        if (!mark)
            mark = rs->valueAt(r, Mark).toDouble();
    }
    std::stable_sort(out.students.begin(), out.students.end(),
                     [](const Student& a, const Student& b) { return a.klass < b.klass; });
    return out;
}

} // namespace Reports
