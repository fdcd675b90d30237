// SPDX-License-Identifier: GPL-3.0-or-later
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

// The columns of kMarks, in the order of its SELECT list; a change to one needs the same change in
// the other. The columns of kStates are read by plain numbers instead.
enum Column { StudentKey, Number, Name, ClassKey, ClassName, SubjectKey, SubjectName, Mark };

// The states of the grade's students in the exam, in existing subjects.
const QString kStates = QStringLiteral(R"SQL(
SELECT m.StudentID, j.科目, m.State, j.ID
FROM tblMarkState AS m
JOIN tblSubject AS j ON j.ID = m.SubjectID
JOIN tblStudent AS s ON s.ID = m.StudentID
JOIN tblYear AS y ON y.ID = s.YearID
WHERE m.ExamID IN (SELECT ID FROM tblExamInfo WHERE 考试名称 = ?) AND y.年级名称 = ?
ORDER BY m.StudentID, j.ID, m.ExamID)SQL");

// Names in the order of their first key.
QStringList inKeyOrder(const QHash<QString, qint64>& firstKey)
{
    // Turning the hash round into a std::map sorts the names, since a map is iterated in the order
    // of its keys.
    std::map<qint64, QString> byKey;
    for (auto it = firstKey.cbegin(); it != firstKey.cend(); ++it)
        byKey.emplace(it.value(), it.key());
    QStringList names;
    for (const auto& [key, name] : byKey)
        names << name;
    return names;
}

// Classes and subjects are told apart by name, so a name found under several keys, say 7 and 3,
// keeps the smallest, 3, in whatever order the rows come.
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
    // Starts empty and not at 0, so that a student without marks stays distinct from one whose
    // marks add up to 0.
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
        // value() gives an empty optional for an index past the end, so a subject that does not
        // exist yields no marks.
        const std::optional<double> m = subject < 0 ? total(s) : s.marks.value(subject);
        if (m)
            out << *m;
    }
    return out;
}

int GradeExamMarks::absentOf(int subject, int klass) const
{
    int n = 0;
    for (const Student& s : students) {
        if (klass >= 0 && s.klass != klass)
            continue;
        const auto absent = [](const std::optional<MarkState>& v) { return v == MarkState::Absent; };
        // The bool adds 0 or 1. For the total the student's own flag is used, so that someone
        // absent in two subjects counts once.
        n += subject < 0 ? s.absentInAny : absent(s.states.value(subject));
    }
    return n;
}

int GradeExamMarks::subjectIndex(const QString& name) const
{
    for (int i = 0; i < subjects.size(); ++i) {
        if (subjects[i].name == name)
            return i;
    }
    // Check for this before passing the result on: marksOf() and absentOf() take -1 as the total,
    // not as an unknown subject.
    return -1;
}

// Works in passes over two result sets. The first pass finds which classes and subjects count;
// their names are then given indexes; the next pass builds the students, whose marks and states
// are stored by those indexes; the sort by class comes last.
GradeExamMarks GradeExamMarks::Load(Database& db, const QString& grade, const QString& exam)
{
    // The exam comes before the grade in both queries, because the placeholders are filled in the
    // order they stand in the SQL.
    const RecordSetPtr rs = db.openRecordSet(kMarks, { exam, grade }, Database::Access::ReadOnly);
    const RecordSetPtr states = db.openRecordSet(kStates, { exam, grade }, Database::Access::ReadOnly);
    GradeExamMarks out;
    out.grade = grade;
    out.exam = exam;

    // The students with a state, and the classes that sat the exam: with a mark or a state.
    QHash<qint64, int> stateRows;
    // Goes backwards because insert() overwrites: what remains for a student is the first of their
    // rows. If rows 4, 5 and 6 belong to one student, the hash ends up with 4, where the loop over
    // the states below starts.
    for (int r = states->RecordCount() - 1; r >= 0; --r)
        stateRows.insert(states->valueAt(r, 0).toLongLong(), r);
    QHash<QString, qint64> classKeys;
    QHash<QString, qint64> subjectKeys;
    QHash<qint64, QString> classOfStudent;
    const int n = rs->RecordCount();
    for (int r = 0; r < n; ++r) {
        // kStates has no class column, so the class of a student with a state is looked up here
        // later.
        classOfStudent.insert(rs->valueAt(r, StudentKey).toLongLong(), rs->textAt(r, ClassName));
        const bool sat
            = !rs->valueAt(r, SubjectKey).isNull() || stateRows.contains(rs->valueAt(r, StudentKey).toLongLong());
        if (sat)
            keepFirstKey(classKeys, rs->textAt(r, ClassName), rs->valueAt(r, ClassKey).toLongLong());
        if (!rs->valueAt(r, SubjectKey).isNull())
            keepFirstKey(subjectKeys, rs->textAt(r, SubjectName), rs->valueAt(r, SubjectKey).toLongLong());
    }
    // A subject of the exam whose only entries are 缺考 or 免考 is one the grade sat too.
    for (int r = 0; r < states->RecordCount(); ++r) {
        // kStates does not join tblClass and can hold a student who is not in kMarks; the check
        // keeps such a student from adding a subject.
        if (classKeys.contains(classOfStudent.value(states->valueAt(r, 0).toLongLong())))
            keepFirstKey(subjectKeys, states->textAt(r, 1), states->valueAt(r, 3).toLongLong());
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
        const auto klass = classIndex.constFind(rs->textAt(r, ClassName));
        // Nobody in this class has a mark or a state, so its students are left out. A student with
        // neither in a class that did sit the exam passes and is kept.
        if (klass == classIndex.cend())
            continue;
        const qint64 id = rs->valueAt(r, StudentKey).toLongLong();
        // kMarks is ordered by student key, so the rows of one student are adjacent and a new id
        // means a new student.
        if (out.students.isEmpty() || out.students.last().id != id) {
            Student s;
            s.id = id;
            s.number = rs->textAt(r, Number);
            s.name = rs->textAt(r, Name);
            s.klass = *klass;
            // The new entries are empty optionals, one per subject; the indexes used below rely on
            // both lists having this size.
            s.marks.resize(out.subjects.size());
            s.states.resize(out.subjects.size());
            // The student's states, in the subjects somebody has a mark in, where no mark is.
            for (int t = stateRows.value(id, -1);
                 t >= 0 && t < states->RecordCount() && states->valueAt(t, 0).toLongLong() == id; ++t) {
                const std::optional<MarkState> state = MarkStateOfText(states->textAt(t, 2));
                s.absentInAny = s.absentInAny || state == MarkState::Absent;
                const auto j = subjectIndex.constFind(states->textAt(t, 1));
                // Of several states in one subject the first in the order of kStates stays: the
                // lower subject key, then the lower ExamID.
                if (j != subjectIndex.cend() && !s.states[*j])
                    s.states[*j] = state;
            }
            out.students << s;
        }
        // The LEFT JOIN gives a student without marks a single row with empty subject columns; the
        // student is already added above, and there is no mark to store.
        if (rs->valueAt(r, SubjectKey).isNull())
            continue;
        // Two marks of one subject only come from two exams of one name; the first counts.
        const int j = subjectIndex.value(rs->textAt(r, SubjectName));
        std::optional<double>& mark = out.students.last().marks[j];
        if (!mark)
            mark = rs->valueAt(r, Mark).toDouble();
        // A mark counts, whatever another exam of the name says.
        out.students.last().states[j].reset();
    }
    // The rows came by student key, and a stable sort keeps that order within each class. It has
    // to wait until the loop is done, because the loop finds the current student as
    // students.last().
    std::stable_sort(out.students.begin(), out.students.end(),
                     [](const Student& a, const Student& b) { return a.klass < b.klass; });
    return out;
}

} // namespace Reports
