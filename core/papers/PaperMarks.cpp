// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/papers/PaperMarks.h"

#include "core/base/ScoreKey.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/papers/PaperStore.h"

#include <QHash>
#include <QMap>

#include <algorithm>
#include <cmath>

namespace Papers {

// Gathers a grade's marks per question for one paper and turns the flat rows of a query into one
// Student per person. The exam and subject names are resolved to keys first; then PaperStore::Load
// gives the questions, whose positions fix the slots of each student's marks and answers. Class
// indices are filled in only after the list of classes is complete, since klass points into it.
// Sorting comes last, because the loop before it pairs students with studentClass by position.
PaperMarks PaperMarks::Load(Database& db, const QString& exam, const QString& subject, const QString& grade)
{
    PaperMarks out;
    out.exam = exam;
    out.subject = subject;
    out.grade = grade;
    const std::optional<qint64> examId = NameLists::keyOf(db, NameLists::List::ExamInfo, exam);
    const std::optional<qint64> subjectId = NameLists::keyOf(db, NameLists::List::Subject, subject);
    if (!examId || !subjectId)
        return out;
    const std::optional<Paper> paper = PaperStore::Load(db, *examId, *subjectId);
    if (!paper)
        return out;
    out.hasPaper = true;
    out.paper = *paper;
    QHash<qint64, int> itemIndex;
    for (int i = 0; i < paper->items.size(); ++i)
        itemIndex.insert(paper->items[i].id, i);

    const auto rows = db.query(
        QStringLiteral("SELECT s.ID, s.学号, s.名字, s.ClassID, c.班级名称, m.ItemID, m.Mark, m.作答 "
                       "FROM tblItemMark AS m JOIN tblStudent AS s ON s.ID = m.StudentID "
                       "JOIN tblYear AS y ON y.ID = s.YearID JOIN tblClass AS c ON c.ID = s.ClassID "
                       "WHERE m.PaperID = ? AND y.年级名称 = ? AND NOT EXISTS (SELECT 1 FROM tblMarkState AS t "
                       "WHERE t.StudentID = s.ID AND t.SubjectID = ? AND t.ExamID = ?)"),
        { paper->id, grade, *subjectId, *examId });
    QMap<qint64, QString> classNames; // by key, for their list order
    QHash<qint64, int> studentIndex;
    QList<qint64> studentClass;
    const int items = int(paper->items.size());
    for (int r = 0; r < rows->rowCount(); ++r) {
        const auto item = itemIndex.constFind(rows->intAt(r, 5));
        if (item == itemIndex.cend())
            continue;
        const qint64 id = rows->intAt(r, 0);
        auto at = studentIndex.constFind(id);
        if (at == studentIndex.cend()) {
            Student s;
            s.id = id;
            s.number = rows->textAt(r, 1);
            s.name = rows->textAt(r, 2);
            // A question with no row for this student keeps the mark 0 and an empty answer, so
            // both lists stay as long as the paper.
            s.marks = QList<double>(items, 0);
            s.answers = QStringList(items, QString());
            classNames.insert(rows->intAt(r, 3), rows->textAt(r, 4));
            studentClass << rows->intAt(r, 3);
            at = studentIndex.insert(id, int(out.students.size()));
            out.students << s;
        }
        // Taken only after a possible append, which may move the elements of the list.
        Student& s = out.students[*at];
        s.marks[*item] = rows->numberAt(r, 6);
        s.answers[*item] = rows->isNull(r, 7) ? QString() : rows->textAt(r, 7);
    }
    // Classes are told apart by name: two rows of one name are one class.
    for (const QString& name : std::as_const(classNames)) {
        if (!out.classes.contains(name))
            out.classes << name;
    }
    for (int i = 0; i < out.students.size(); ++i) {
        Student& s = out.students[i];
        // Looked up by name, not by key: if keys 3 and 7 carry one name, students of both get the
        // same index.
        s.klass = out.classIndex(classNames.value(studentClass[i]));
        double sum = 0;
        for (double m : std::as_const(s.marks))
            sum += m;
        s.total = RoundedScore(sum);
    }
    // The order is that of text, so "10" comes before "9"; equal numbers keep the order in which
    // the rows first named them.
    std::stable_sort(out.students.begin(), out.students.end(),
                     [](const Student& a, const Student& b) { return a.number < b.number; });
    return out;
}

} // namespace Papers
