// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/RowStudents.h"

#include "core/data/Database.h"
#include "core/import/CellValues.h"
#include "core/services/NameListService.h"

#include <tuple>

namespace Import {

// Loads the students into two hashes, one by folded number and one by grade, class and folded
// name, and resolves sheet rows against them without further queries. A mapped 学号 column fixes the
// mode for all rows: find() then goes by the number and only checks the other cells against it;
// otherwise it goes by name within a grade and class. Options and both name indexes are held by
// reference and must outlive this object.
RowStudents::RowStudents(Database& db, const SheetMapping& mapping, const Options& options, const NameIndex& grades,
                         const NameIndex& classes)
    : m_options(options)
    , m_grades(grades)
    , m_classes(classes)
    , m_byNumber(mapping.has(Field::StudentNo))
{
    // The grade and class of every row, when students are found by name in a chosen class.
    if (!m_byNumber && !options.grade.isEmpty() && !options.className.isEmpty()) {
        // The grade is reported first: if both are missing the message names the grade, and the
        // class is named only when the grade was found.
        m_chosenGrade = grades.find(options.grade);
        m_chosenClass = classes.find(options.className);
        if (!m_chosenGrade || !m_chosenClass)
            m_failure = QStringLiteral("没有%1“%2”。")
                            .arg(m_chosenGrade ? QStringLiteral("班级") : QStringLiteral("年级"),
                                 m_chosenGrade ? options.className : options.grade);
    }
    if (m_byNumber) {
        m_gradeNames = NameListService::namesById(db, NameListService::List::Year);
        m_classNames = NameListService::namesById(db, NameListService::List::Class);
    }
    const auto rows
        = db.query(QStringLiteral("SELECT ID, 学号, 名字, YearID, ClassID FROM tblStudent ORDER BY ID"), {});
    m_byNumberIndex.reserve(rows->rowCount());
    for (int r = 0; r < rows->rowCount(); ++r) {
        const Student s { rows->intAt(r, 0), rows->textAt(r, 1), rows->textAt(r, 2), rows->intAt(r, 3),
                          rows->intAt(r, 4) };
        // insert() replaces an earlier entry, so of numbers that fold alike the highest ID
        // remains. The name hash collects a list instead, which lets find() notice namesakes.
        m_byNumberIndex.insert(FoldName(s.number), s);
        m_byName[placeKey(rows->intAt(r, 3), rows->intAt(r, 4), s.name)] << s;
    }
}

QString RowStudents::placeKey(qint64 grade, qint64 className, const QString& name)
{
    // Grade 3, class 12 and "Li" give "3/12/li". The name comes last, so a slash in it cannot be
    // mistaken for a separator, and it is appended after arg() so that a "%1" in it is not
    // replaced.
    return QStringLiteral("%1/%2/").arg(grade).arg(className) + FoldName(name);
}

std::optional<RowStudents::Student> RowStudents::find(const MappedRow& row, Report& report) const
{
    const auto refuse = [&](Field f, const QString& message) { row.refuse(report, f, message); };
    if (m_byNumber) {
        const QString number = NumberTextOf(row.cell(Field::StudentNo));
        if (number.isEmpty()) {
            refuse(Field::StudentNo, QStringLiteral("没有学号。"));
            return std::nullopt;
        }
        const auto it = m_byNumberIndex.constFind(FoldName(number));
        if (it == m_byNumberIndex.cend()) {
            refuse(Field::StudentNo, QStringLiteral("库中没有学号为 %1 的学生。").arg(number));
            return std::nullopt;
        }
        const QString name = TextOf(row.cell(Field::Name));
        // Compared exactly, without folding, so a difference in case alone also warns. The number
        // still decides which student is meant.
        if (!name.isEmpty() && name != it->name)
            report.warn(
                row.number(), row.columnNumber(Field::Name), row.heading(Field::Name),
                QStringLiteral("学号 %1 在库中是“%2”，表中写的是“%3”。成绩按学号导入。").arg(number, it->name, name));
        // A grade or class the row names is checked as a name is: one that does not exist is
        // refused, one that is not the student's is a warning.
        for (const auto& [field, index, names, own] :
             { std::tuple(Field::Grade, &m_grades, &m_gradeNames, it->grade),
               std::tuple(Field::Class, &m_classes, &m_classNames, it->klass) }) {
            const QString given = TextOf(row.cell(field));
            if (given.isEmpty())
                continue;
            // Existence is tested before the comparison, and the grade before the class, so an
            // unknown grade refuses the row without looking at its class.
            if (!index->find(given)) {
                refuse(field, QStringLiteral("没有名为“%1”的%2。请先在%2信息中添加。").arg(given, FieldName(field)));
                return std::nullopt;
            }
            // An ID without a name gives an empty string here, which differs from the given text
            // and leads to the warning.
            const QString stored = names->value(own);
            if (FoldName(stored) != FoldName(given))
                report.warn(row.number(), row.columnNumber(field), row.heading(field),
                            QStringLiteral("学号 %1 在库中是%2“%3”的学生，表中写的是“%4”。成绩按学号导入。")
                                .arg(number, FieldName(field), stored, given));
        }
        return *it;
    }
    const QString name = TextOf(row.cell(Field::Name));
    if (name.isEmpty()) {
        refuse(Field::Name, QStringLiteral("没有姓名。"));
        return std::nullopt;
    }
    // failure() must be empty before find() is called: the test below looks only at the chosen
    // grade and relies on the class having been found with it.
    std::optional<qint64> grade = m_chosenGrade;
    std::optional<qint64> className = m_chosenClass;
    QString where = QStringLiteral("%1%2").arg(m_options.grade, m_options.className);
    if (!m_chosenGrade) {
        const QString g = TextOf(row.cell(Field::Grade));
        const QString c = TextOf(row.cell(Field::Class));
        if (g.isEmpty() || c.isEmpty()) {
            refuse(g.isEmpty() ? Field::Grade : Field::Class,
                   QStringLiteral("表中没有学号，要按姓名找学生，需要选择年级和班级，或在表中写明年级和班级。"));
            return std::nullopt;
        }
        grade = m_grades.find(g);
        className = m_classes.find(c);
        if (!grade || !className) {
            // Blames the grade's cell if the grade is unknown, even when the class is unknown too.
            refuse(grade ? Field::Class : Field::Grade,
                   QStringLiteral("没有%1“%2”。")
                       .arg(grade ? QStringLiteral("班级") : QStringLiteral("年级"), grade ? c : g));
            return std::nullopt;
        }
        where = g + c;
    }
    const QList<Student> found = m_byName.value(placeKey(*grade, *className, name));
    if (found.isEmpty()) {
        refuse(Field::Name, QStringLiteral("%1没有名叫“%2”的学生。").arg(where, name));
        return std::nullopt;
    }
    // Namesakes in one class are refused, as picking the first could give the marks to the wrong
    // student.
    if (found.size() > 1) {
        refuse(Field::Name,
               QStringLiteral("%1有 %2 名学生叫“%3”，请用学号区分。").arg(where).arg(found.size()).arg(name));
        return std::nullopt;
    }
    return found.first();
}

} // namespace Import
