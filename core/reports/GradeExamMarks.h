// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkLines.h"
#include "core/marks/MarkState.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

namespace Reports {

// Every mark of one grade in one exam, as plain data: what the statistics, 一分一段表, 等级 and
// the score slips are computed from. A mark counts while its student, the student's grade and
// class, the exam name and the subject all exist, as in the analysis windows; grades, classes,
// exams and subjects are told apart by name, as the analyses tell them.
struct GradeExamMarks
{
    struct Subject
    {
        QString name;
        MarkLines lines;
    };
    struct Student
    {
        qint64 id = 0;
        QString number; // 学号
        QString name;
        int klass = -1; // index into classes
        QList<std::optional<double>> marks; // one per subject; nothing where the student has no mark
        // One per subject: 缺考 or 免考 where the student has that instead of a mark.
        QList<std::optional<MarkState>> states;
        bool absentInAny = false; // 缺考 in a subject of the exam (also one nobody has a mark in)
    };

    QString grade;
    QString exam;
    // The classes of the grade whose students have a mark, 缺考 or 免考 in the exam, in their list
    // order (tblClass): a class that did not sit the exam is none of them.
    QStringList classes;
    // The subjects somebody in the grade has a mark in (or 缺考 or 免考), in their list order
    // (tblSubject).
    QList<Subject> subjects;
    // Every student of those classes, by class and then by key; also those without a mark.
    QList<Student> students;

    // The sum of the marks the student has; nothing when the student has none.
    static std::optional<double> total(const Student& student);
    // The sums of the subjects' full marks and lines.
    MarkLines totalLines() const;
    // The marks of one subject (or, for -1, the totals) of the students of one class (or, for
    // -1, of the grade) who have one, in student order.
    QList<double> marksOf(int subject, int klass = -1) const;
    int subjectIndex(const QString& name) const;
    // How many students of one class (-1: the grade) are 缺考 in one subject, or (-1) in any.
    int absentOf(int subject, int klass = -1) const;

    // One query for the marks; throws DbError. The lines come from FullMarks.
    static GradeExamMarks Load(Database& db, const QString& grade, const QString& exam);
};

} // namespace Reports
