// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A small school for the reports, kept as rows so that a test can compute every figure again
// on its own from the same rows:
//
//   初一 一班: 张三 1001, 李四 1002, 王五 1003, 赵六 1004
//   初一 二班: 钱七 2001, 孙八 2002, 周九 2003 (周九 sat nothing in 期中)
//   初一 三班: 吴十 3001 (a one-student class; no 数学 in 期末)
//   初二 一班: 郑一 4001 (another grade: never in 初一's figures)
//
//   期中: 英语 nobody sat; 语文 has a tie (李四 and 孙八, 85) and marks on the lines (85, 60,
//   40) and below (39.5); 数学 has the full mark (100), a tie (88) and 王五 absent; the totals
//   of 张三 and 钱七 tie (185.5: both rank first).
//   期末: 语文 of 一班 and 二班 average 75 (a shared place); 英语 only 张三.
struct ReportFixtureStudent
{
    int id;
    QString number;
    QString name;
    QString grade;
    QString klass;
};

struct ReportFixtureMark
{
    int student;
    QString exam;
    QString subject;
    double mark;
};

inline QStringList ReportFixtureGrades()
{
    return { QStringLiteral("初一"), QStringLiteral("初二") };
}
inline QStringList ReportFixtureClasses()
{
    return { QStringLiteral("一班"), QStringLiteral("二班"), QStringLiteral("三班") };
}
inline QStringList ReportFixtureSubjects()
{
    return { QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语") };
}
inline QStringList ReportFixtureExams()
{
    return { QStringLiteral("期中"), QStringLiteral("期末") };
}

inline QList<ReportFixtureStudent> ReportFixtureStudents()
{
    const QString g1 = QStringLiteral("初一");
    const QString c1 = QStringLiteral("一班");
    const QString c2 = QStringLiteral("二班");
    return {
        { 1, QStringLiteral("1001"), QStringLiteral("张三"), g1, c1 },
        { 2, QStringLiteral("1002"), QStringLiteral("李四"), g1, c1 },
        { 3, QStringLiteral("1003"), QStringLiteral("王五"), g1, c1 },
        { 4, QStringLiteral("1004"), QStringLiteral("赵六"), g1, c1 },
        { 5, QStringLiteral("2001"), QStringLiteral("钱七"), g1, c2 },
        { 6, QStringLiteral("2002"), QStringLiteral("孙八"), g1, c2 },
        { 7, QStringLiteral("2003"), QStringLiteral("周九"), g1, c2 },
        { 8, QStringLiteral("3001"), QStringLiteral("吴十"), g1, QStringLiteral("三班") },
        { 9, QStringLiteral("4001"), QStringLiteral("郑一"), QStringLiteral("初二"), c1 },
    };
}

inline QList<ReportFixtureMark> ReportFixtureMarks()
{
    const QString mid = QStringLiteral("期中");
    const QString end = QStringLiteral("期末");
    const QString yw = QStringLiteral("语文");
    const QString sx = QStringLiteral("数学");
    const QString yy = QStringLiteral("英语");
    return {
        { 1, mid, yw, 85.5 }, { 2, mid, yw, 85 }, { 3, mid, yw, 60 }, { 4, mid, yw, 39.5 }, { 5, mid, yw, 97.5 },
        { 6, mid, yw, 85 },   { 8, mid, yw, 40 }, { 9, mid, yw, 70 }, { 1, mid, sx, 100 },  { 2, mid, sx, 59.5 },
        { 4, mid, sx, 80 },   { 5, mid, sx, 88 }, { 6, mid, sx, 88 }, { 8, mid, sx, 100 },  { 9, mid, sx, 50 },
        { 1, end, yw, 80 },   { 2, end, yw, 90 }, { 3, end, yw, 70 }, { 4, end, yw, 60 },   { 5, end, yw, 75 },
        { 6, end, yw, 75 },   { 7, end, yw, 75 }, { 8, end, yw, 88 }, { 1, end, sx, 90 },   { 2, end, sx, 90 },
        { 3, end, sx, 80 },   { 4, end, sx, 70 }, { 5, end, sx, 60 }, { 7, end, sx, 100 },  { 1, end, yy, 75 },
    };
}

// The rows above as statements after the schema; keys follow the order of the lists.
inline QString ReportFixtureSql()
{
    const auto values = [](const QStringList& names) {
        QStringList v;
        for (const QString& n : names)
            v << QStringLiteral("('%1')").arg(n);
        return v.join(QStringLiteral(", "));
    };
    QString sql = QStringLiteral("INSERT INTO tblYear (年级名称) VALUES %1;\n").arg(values(ReportFixtureGrades()))
        + QStringLiteral("INSERT INTO tblClass (班级名称) VALUES %1;\n").arg(values(ReportFixtureClasses()))
        + QStringLiteral("INSERT INTO tblSubject (科目) VALUES %1;\n").arg(values(ReportFixtureSubjects()))
        + QStringLiteral("INSERT INTO tblExamInfo (考试名称) VALUES %1;\n").arg(values(ReportFixtureExams()));
    for (const ReportFixtureStudent& s : ReportFixtureStudents())
        sql += QStringLiteral(
                   "INSERT INTO tblStudent (ID, 学号, 名字, YearID, ClassID) VALUES (%1, '%2', '%3', %4, %5);\n")
                   .arg(s.id)
                   .arg(s.number, s.name)
                   .arg(ReportFixtureGrades().indexOf(s.grade) + 1)
                   .arg(ReportFixtureClasses().indexOf(s.klass) + 1);
    for (const ReportFixtureMark& m : ReportFixtureMarks())
        sql += QStringLiteral("INSERT INTO tblExam (StudentID, ExamID, SubjectID, Mark) VALUES (%1, %2, %3, %4);\n")
                   .arg(m.student)
                   .arg(ReportFixtureExams().indexOf(m.exam) + 1)
                   .arg(ReportFixtureSubjects().indexOf(m.subject) + 1)
                   .arg(m.mark);
    return sql;
}
