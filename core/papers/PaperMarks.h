// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/papers/Paper.h"

#include <QList>
#include <QString>
#include <QStringList>

class Database;

namespace Papers {

// The marks per question of one exam's paper of one subject for one grade, as plain data: what
// the paper's analysis and the score slips' 失分题 are computed from. Grades, classes, exams and
// subjects are told apart by name, as in the other reports.
//
// The students are those of the grade with marks for the paper, the ones who sat it: a student
// with none, or with a state (缺考, 免考) for the subject, is out of the paper's figures, and this
// is the one place where that is decided. The marks path keeps a student with marks per question
// from having a state; a state stored beside them all the same counts over the marks.
struct PaperMarks
{
    struct Student
    {
        qint64 id = 0;
        QString number; // 学号
        QString name;
        int klass = -1; // index into classes
        QList<double> marks; // one per question of the paper
        QStringList answers; // one per question: the letters given, or empty
        double total = 0; // the sum of the marks, to a millionth
    };

    QString exam;
    QString subject;
    QString grade;
    bool hasPaper = false;
    Paper paper;
    // The classes of the grade with a student who sat the paper, in their list order (tblClass).
    QStringList classes;
    // The students who sat it, in the order of their 学号 (as text).
    QList<Student> students;

    int classIndex(const QString& name) const { return int(classes.indexOf(name)); }

    // Throws DbError. An exam or subject without a paper gives hasPaper false.
    static PaperMarks Load(Database& db, const QString& exam, const QString& subject, const QString& grade);
};

} // namespace Papers
