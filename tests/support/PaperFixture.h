// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/TestDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>

// A small school with one paper of marks per question, kept as rows so that a test can compute
// every figure again on its own:
//
//   期中 数学, five questions: 1 客观题 B (full 1: a 0/1 question), 2 客观题 ACD (full 3, a part of
//   the key 1.5), 3 主观题 full 4 that everyone got full marks on, 4 主观题 full 5 that everyone
//   scored 0 on, 5 主观题 full 10. Knowledge points 函数 (1, 2), 代数 (3), 几何 (5).
//   初一 一班: 1001–1004 sat, 1005 absent; 二班: 2001–2003 and 2005 sat, 2004 absent; 三班: 3001
//   alone (a one-student class). The nine totals, highest first: 17, 13.5 (1002), 13.5 (3001),
//   12, 11, 10, 8 (1003), 8 (2003), 7.5: the extreme groups of two have a tie at each border.
//   Some objective marks come with the letters given, others without.
//   初二 一班: 4001 with marks too, never in 初一's figures.
struct PaperFixtureStudent
{
    int id;
    QString number;
    QString klass;
    QList<double> marks; // empty: absent
    QStringList answers; // of questions 1 and 2; empty texts: no letters stored
};

inline QList<double> PaperFixtureFull()
{
    return { 1, 3, 4, 5, 10 };
}

inline QStringList PaperFixtureNumbers()
{
    return { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5") };
}

inline QList<PaperFixtureStudent> PaperFixtureStudents()
{
    const QString one = QStringLiteral("一班");
    const QString two = QStringLiteral("二班");
    return {
        { 1, QStringLiteral("1001"), one, { 1, 3, 4, 0, 9 }, { QStringLiteral("B"), QStringLiteral("ACD") } },
        { 2, QStringLiteral("1002"), one, { 0, 1.5, 4, 0, 8 }, { QStringLiteral("A"), QStringLiteral("AC") } },
        { 3, QStringLiteral("1003"), one, { 1, 0, 4, 0, 3 }, { QStringLiteral("B"), QStringLiteral("AB") } },
        { 4, QStringLiteral("1004"), one, { 0, 1.5, 4, 0, 2 }, { QStringLiteral("C"), QStringLiteral("D") } },
        { 5, QStringLiteral("1005"), one, {}, {} },
        { 6, QStringLiteral("2001"), two, { 1, 3, 4, 0, 4 }, { QStringLiteral("B"), QStringLiteral("ACD") } },
        { 7, QStringLiteral("2002"), two, { 1, 1.5, 4, 0, 4.5 }, { QStringLiteral("B"), QStringLiteral("CD") } },
        { 8, QStringLiteral("2003"), two, { 0, 0, 4, 0, 4 }, { QStringLiteral("D"), QStringLiteral("B") } },
        { 9, QStringLiteral("2004"), two, {}, {} },
        { 10, QStringLiteral("2005"), two, { 1, 3, 4, 0, 2 }, { QString(), QString() } },
        { 11, QStringLiteral("3001"), QStringLiteral("三班"), { 1, 3, 4, 0, 5.5 }, { QString(), QString() } },
    };
}

// The school as statements after the schema: the students above (ID as listed), 4001 of 初二
// (ID 12), the paper and the marks per question, and each student's 数学 mark as their sum.
inline QString PaperFixtureSql()
{
    QString sql = QStringLiteral(R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初一'), ('初二');
INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班');
INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末');
INSERT INTO tblExamSubject (ExamID, SubjectID, 满分, 及格线, 优秀线, 低分线) VALUES (1, 2, 23, 13.8, 19.55, 9.2);
INSERT INTO tblPaper (ExamID, SubjectID) VALUES (1, 2);
INSERT INTO tblPaperItem (PaperID, 序号, 题号, 满分, 题型, 答案, 部分分, 选项数, 知识点) VALUES
  (1, 1, '1', 1, '客观题', 'B', NULL, NULL, '函数'),
  (1, 2, '2', 3, '客观题', 'ACD', NULL, NULL, '函数'),
  (1, 3, '3', 4, '主观题', NULL, NULL, NULL, '代数'),
  (1, 4, '4', 5, '主观题', NULL, NULL, NULL, NULL),
  (1, 5, '5', 10, '主观题', NULL, NULL, NULL, '几何');
)SQL");
    const QStringList classes { QStringLiteral("一班"), QStringLiteral("二班"), QStringLiteral("三班") };
    QList<PaperFixtureStudent> students = PaperFixtureStudents();
    students << PaperFixtureStudent { 12, QStringLiteral("4001"), QStringLiteral("一班"), { 1, 3, 4, 5, 10 }, {} };
    for (const PaperFixtureStudent& s : std::as_const(students)) {
        sql += QStringLiteral(
                   "INSERT INTO tblStudent (ID, 学号, 名字, ClassID, YearID) VALUES (%1, '%2', '学生%2', %3, %4);\n")
                   .arg(s.id)
                   .arg(s.number)
                   .arg(classes.indexOf(s.klass) + 1)
                   .arg(s.id == 12 ? 2 : 1);
        double sum = 0;
        for (int j = 0; j < s.marks.size(); ++j) {
            const QString answer = s.answers.value(j);
            sql += QStringLiteral(
                       "INSERT INTO tblItemMark (PaperID, StudentID, ItemID, Mark, 作答) VALUES (1, %1, %2, %3, %4);\n")
                       .arg(s.id)
                       .arg(j + 1)
                       .arg(s.marks[j])
                       .arg(answer.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + answer + QLatin1Char('\''));
            sum += s.marks[j];
        }
        if (!s.marks.isEmpty())
            sql += QStringLiteral("INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES (%1, 2, 1, %2);\n")
                       .arg(s.id)
                       .arg(sum);
    }
    return sql;
}
