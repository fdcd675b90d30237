// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A small school whose marks reproduce the worked examples of the analysis windows; the core
// tests, the window tests and the tests of `veltrane-admin analyse` all use it, so the three
// must agree on every note.
//
//   初一 一班: 张三 (ID 1, 学号 1001), 李四 (2, 1002), 王五 (3, 1003)
//   初一 二班: 赵六 (4, 1004), 钱七 (5, 1005)
//   初一 三班: 孙八 (6, 1006)
//   初二 一班: 周九 (7, 2001)
//   初 二 (grade with a blank) 一班: 吴十 (8, 3001)
//
//   期中 语文: 一班 90 85 80; 二班 70 75; 三班 60; 初二 99; 初 二 50
//   期中 数学: 一班 90 86 80 (256, 85.3333333333333); 二班 89 88 (88.5); 三班 80
//   期末 语文: 一班 85 85 95 (a tie: 张三 before 李四); 二班 91
//   班级联考 (an exam whose name holds 班级), 语文 + 数学 = totals 540, 512.5, 498 in 一班
inline QString AnalysisFixtureSql()
{
    // No row states its own ID, so the numbers in tblStudent and tblExam hold only if the tables
    // start empty and number their rows from 1 in insertion order. The tblExam row (2, 1, 2, 85)
    // is then 李四, 语文, 期末, 85 marks. 周九 and 吴十 have ClassID 1 like 张三, so a class is the pair of
    // ClassID and YearID; a filter on ClassID alone would draw their 99 and 50 into 初一 一班. The
    // text holds several statements and must be run as a script.
    return QStringLiteral(R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初一'), ('初二'), ('初 二');
INSERT INTO tblClass (班级名称) VALUES ('一班'), ('二班'), ('三班');
INSERT INTO tblSubject (科目) VALUES ('语文'), ('数学');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中'), ('期末'), ('班级联考');
INSERT INTO tblStudent (学号, 名字, 性别, ClassID, YearID) VALUES
  ('1001', '张三', '男', 1, 1), ('1002', '李四', '女', 1, 1), ('1003', '王五', '男', 1, 1),
  ('1004', '赵六', '女', 2, 1), ('1005', '钱七', '男', 2, 1), ('1006', '孙八', '女', 3, 1),
  ('2001', '周九', '男', 1, 2), ('3001', '吴十', '女', 1, 3);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES
  (1, 1, 1, 90), (2, 1, 1, 85), (3, 1, 1, 80), (4, 1, 1, 70), (5, 1, 1, 75), (6, 1, 1, 60),
  (7, 1, 1, 99), (8, 1, 1, 50),
  (1, 2, 1, 90), (2, 2, 1, 86), (3, 2, 1, 80), (4, 2, 1, 89), (5, 2, 1, 88), (6, 2, 1, 80),
  (1, 1, 2, 85), (2, 1, 2, 85), (3, 1, 2, 95), (4, 1, 2, 91),
  (1, 1, 3, 270), (1, 2, 3, 270), (2, 1, 3, 300), (2, 2, 3, 212.5), (3, 1, 3, 250), (3, 2, 3, 248);
)SQL");
}

// One analysis on the fixture as a user asks for it, and what must be shown: in the window
// (txtNote, txtNote1, lblNote) and by `veltrane-admin analyse` alike.
struct AnalysisCase
{
    // The case lists fill these fields by position, so a field added or moved here shifts the
    // values in the entries of both lists.
    QString name;
    // Decides which of the fields below are filled. The student kinds set studentNo and leave
    // grade and klass empty, because the student's own row gives them; the class kinds do the
    // reverse.
    QString kind; // student-subject, student-total, class-subject, class-total
    QString studentNo; // student analyses: the student's 学号
    // Grade and klass identify a class only together: 一班 occurs in three grades of the first
    // school and Ａ班 in two of the second.
    QString grade; // class analyses: the class
    QString klass;
    QString exam;
    QString subject; // empty for the totals
    // True ranks a student against the whole grade, and the notes then carry 年级为 and 年级排名 in place
    // of 班级为 and 班级排名. Class cases leave it false, though their rank is among the classes of the
    // grade.
    bool wholeGrade = false;
    QString compare; // the comparison exam; empty for none
    // Averages have at most 15 significant digits and no trailing zeros: 256 / 3 is shown as
    // 85.3333333333333, but 255 / 3 as plain 85.
    QString note;
    // Empty without a comparison exam, and also when nobody in the grade has a mark in that exam.
    QString compareNote;
    // The rank in exam minus the rank in compare: 3 then 1 gives 前进2名, 2 then 4 gives 后退2名. An
    // equal rank gives 前进0名, and so does a class without marks in the comparison exam. Empty when
    // there is no comparison.
    QString change;
};

inline QString AnalysisNote(const QStringList& lines)
{
    // The break stands between lines and not after the last one, so a trailing line break in the
    // shown text would be a mismatch.
    return lines.join(QStringLiteral("\r\n"));
}

inline QList<AnalysisCase> SharedAnalysisCases()
{
    const auto n = AnalysisNote;
    return {
        { QStringLiteral("student, subject, class"),
          QStringLiteral("student-subject"),
          QStringLiteral("1003"),
          {},
          {},
          QStringLiteral("期中"),
          QStringLiteral("语文"),
          false,
          QStringLiteral("期末"),
          n({ "考试名称: 期中", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:255", "平均分:85",
              "名字:王五", "分数:80", "班级排名:3" }),
          n({ "考试名称: 期末", "科目为: 语文", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:265",
              "平均分:88.3333333333333", "名字:王五", "分数:95", "班级排名:1" }),
          QStringLiteral("前进2名") },
        { QStringLiteral("student, subject, grade"),
          QStringLiteral("student-subject"),
          QStringLiteral("1002"),
          {},
          {},
          QStringLiteral("期中"),
          QStringLiteral("语文"),
          true,
          QStringLiteral("期末"),
          n({ "考试名称: 期中", "科目为: 语文", "年级为: 初一", "考试人数: 6", "科目总成绩:460",
              "平均分:76.6666666666667", "名字:李四", "分数:85", "年级排名:2" }),
          // 张三 has 85 as well: both share the third rank.
          n({ "考试名称: 期末", "科目为: 语文", "年级为: 初一", "考试人数: 4", "科目总成绩:356", "平均分:89",
              "名字:李四", "分数:85", "年级排名:3" }),
          QStringLiteral("后退1名") },
        { QStringLiteral("student, total, class"),
          QStringLiteral("student-total"),
          QStringLiteral("1002"),
          {},
          {},
          QStringLiteral("期中"),
          {},
          false,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中", "班级为: 初一 一班", "考试人数: 3", "总成绩:511", "平均分:170.333333333333",
              "名字:李四", "分数:171", "班级排名:2" }),
          n({ "考试名称: 班级联考", "班级为: 初一 一班", "考试人数: 3", "总成绩:1550.5", "平均分:516.833333333333",
              "名字:李四", "分数:512.5", "班级排名:2" }),
          QStringLiteral("前进0名") },
        { QStringLiteral("student, total, grade, 班级 in the exam name"),
          QStringLiteral("student-total"),
          QStringLiteral("1003"),
          {},
          {},
          QStringLiteral("期中"),
          {},
          true,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中", "年级为: 初一", "考试人数: 6", "总成绩:973", "平均分:162.166666666667", "名字:王五",
              "分数:160", "年级排名:4" }),
          n({ "考试名称: 班级联考", "年级为: 初一", "考试人数: 3", "总成绩:1550.5", "平均分:516.833333333333",
              "名字:王五", "分数:498", "年级排名:3" }),
          QStringLiteral("前进1名") },
        { QStringLiteral("student, subject, no comparison"),
          QStringLiteral("student-subject"),
          QStringLiteral("1002"),
          {},
          {},
          QStringLiteral("期中"),
          QStringLiteral("数学"),
          false,
          {},
          n({ "考试名称: 期中", "科目为: 数学", "班级为: 初一 一班", "考试人数: 3", "科目总成绩:256",
              "平均分:85.3333333333333", "名字:李四", "分数:86", "班级排名:2" }),
          {},
          {} },
        { QStringLiteral("class, subject"),
          QStringLiteral("class-subject"),
          {},
          QStringLiteral("初一"),
          QStringLiteral("二班"),
          QStringLiteral("期中"),
          QStringLiteral("语文"),
          false,
          QStringLiteral("期末"),
          n({ "考试名称: 期中", "科目名字:'语文", "平均分:72.5", "班级名字:初一 二班", "总分数:145", "排名:2" }),
          n({ "考试名称: 期末", "科目名字:'语文", "平均分:91", "班级名字:初一 二班", "总分数:91", "排名:1" }),
          QStringLiteral("前进1名") },
        { QStringLiteral("class, subject, the example"),
          QStringLiteral("class-subject"),
          {},
          QStringLiteral("初一"),
          QStringLiteral("一班"),
          QStringLiteral("期中"),
          QStringLiteral("数学"),
          false,
          {},
          n({ "考试名称: 期中", "科目名字:'数学", "平均分:85.3333333333333", "班级名字:初一 一班", "总分数:256",
              "排名:2" }),
          {},
          {} },
        { QStringLiteral("class, total, absent in the comparison"),
          QStringLiteral("class-total"),
          {},
          QStringLiteral("初一"),
          QStringLiteral("三班"),
          QStringLiteral("期中"),
          {},
          false,
          QStringLiteral("期末"),
          n({ "考试名称: 期中", "班级名字:初一 三班", "总分数:140", "排名:3" }),
          n({ "考试名称: 期末", "班级名字:", "总分数:", "排名:" }),
          QStringLiteral("前进0名") },
        { QStringLiteral("class, total"),
          QStringLiteral("class-total"),
          {},
          QStringLiteral("初一"),
          QStringLiteral("一班"),
          QStringLiteral("期中"),
          {},
          false,
          QStringLiteral("期末"),
          n({ "考试名称: 期中", "班级名字:初一 一班", "总分数:511", "排名:1" }),
          n({ "考试名称: 期末", "班级名字:初一 一班", "总分数:265", "排名:1" }),
          QStringLiteral("前进0名") },
    };
}

// Names that a scope read back from a caption would cut or a statement built from text would
// break: blanks, quotes, mixed scripts, full-width letters, 班级 inside a name.
//
//   初 一 / 一 班: 张 三 (ID 1, 学号 5001), O'Brien 李 (2, 5002)
//   初 一 / Ａ班: 王五 (3, 5003)
//   Grade 7 初一 / Ａ班: Ｚｈａｏ 赵 (4, 5004)
//   初"二 / 三'班: 钱"七 (5, 5005)
//
//   期中 考试, 语 文: 90 80 | 70 | 60 | 85;  Math 数学: 60 70 | 100
//   班级联考, 语 文: 70 95 | 88
inline QString OddNamesFixtureSql()
{
    // The raw string needs no C++ escapes, but SQL still reads '' as one quote, so the stored
    // names are 三'班 and O'Brien 李. As IDs again come from row order, this script needs an empty
    // database of its own and cannot be loaded on top of the other one.
    return QStringLiteral(R"SQL(
INSERT INTO tblYear (年级名称) VALUES ('初 一'), ('Grade 7 初一'), ('初"二');
INSERT INTO tblClass (班级名称) VALUES ('一 班'), ('Ａ班'), ('三''班');
INSERT INTO tblSubject (科目) VALUES ('语 文'), ('Math 数学');
INSERT INTO tblExamInfo (考试名称) VALUES ('期中 考试'), ('班级联考');
INSERT INTO tblStudent (学号, 名字, ClassID, YearID) VALUES
  ('5001', '张 三', 1, 1), ('5002', 'O''Brien 李', 1, 1), ('5003', '王五', 2, 1),
  ('5004', 'Ｚｈａｏ 赵', 2, 2), ('5005', '钱"七', 3, 3);
INSERT INTO tblExam (StudentID, SubjectID, ExamID, Mark) VALUES
  (1, 1, 1, 90), (2, 1, 1, 80), (3, 1, 1, 70), (4, 1, 1, 60), (5, 1, 1, 85),
  (1, 2, 1, 60), (2, 2, 1, 70), (3, 2, 1, 100),
  (1, 1, 2, 70), (2, 1, 2, 95), (3, 1, 2, 88);
)SQL");
}

// Grade and class are joined by one blank, so 初 一 and 一 班 show as 初 一 一 班, a text that no longer
// tells where the grade ends.
inline QList<AnalysisCase> OddNameCases()
{
    const auto n = AnalysisNote;
    // In the tie, 90 + 60 and 80 + 70 both make 150, so rank 1 for 张 三 rests on the tie order
    // alone. Grade 7 初一 has a single class and no marks at all in 班级联考, so its comparison note is
    // empty as a whole; 三班 in the shared cases, whose grade does have marks in the comparison
    // exam, keeps the labels with blank values.
    return {
        { QStringLiteral("odd names: student, subject, class"),
          QStringLiteral("student-subject"),
          QStringLiteral("5002"),
          {},
          {},
          QStringLiteral("期中 考试"),
          QStringLiteral("语 文"),
          false,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中 考试", "科目为: 语 文", "班级为: 初 一 一 班", "考试人数: 2", "科目总成绩:170",
              "平均分:85", "名字:O'Brien 李", "分数:80", "班级排名:2" }),
          n({ "考试名称: 班级联考", "科目为: 语 文", "班级为: 初 一 一 班", "考试人数: 2", "科目总成绩:165",
              "平均分:82.5", "名字:O'Brien 李", "分数:95", "班级排名:1" }),
          QStringLiteral("前进1名") },
        { QStringLiteral("odd names: student, subject, grade, 班级 in the exam name"),
          QStringLiteral("student-subject"),
          QStringLiteral("5003"),
          {},
          {},
          QStringLiteral("期中 考试"),
          QStringLiteral("语 文"),
          true,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中 考试", "科目为: 语 文", "年级为: 初 一", "考试人数: 3", "科目总成绩:240", "平均分:80",
              "名字:王五", "分数:70", "年级排名:3" }),
          n({ "考试名称: 班级联考", "科目为: 语 文", "年级为: 初 一", "考试人数: 3", "科目总成绩:253",
              "平均分:84.3333333333333", "名字:王五", "分数:88", "年级排名:2" }),
          QStringLiteral("前进1名") },
        { QStringLiteral("odd names: student, total, a tie"),
          QStringLiteral("student-total"),
          QStringLiteral("5001"),
          {},
          {},
          QStringLiteral("期中 考试"),
          {},
          false,
          {},
          n({ "考试名称: 期中 考试", "班级为: 初 一 一 班", "考试人数: 2", "总成绩:300", "平均分:150", "名字:张 三",
              "分数:150", "班级排名:1" }),
          {},
          {} },
        { QStringLiteral("odd names: student, total, quotes"),
          QStringLiteral("student-total"),
          QStringLiteral("5005"),
          {},
          {},
          QStringLiteral("期中 考试"),
          {},
          false,
          {},
          n({ "考试名称: 期中 考试", "班级为: 初\"二 三'班", "考试人数: 1", "总成绩:85", "平均分:85", "名字:钱\"七",
              "分数:85", "班级排名:1" }),
          {},
          {} },
        { QStringLiteral("odd names: class, subject"),
          QStringLiteral("class-subject"),
          {},
          QStringLiteral("初 一"),
          QStringLiteral("Ａ班"),
          QStringLiteral("期中 考试"),
          QStringLiteral("语 文"),
          false,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中 考试", "科目名字:'语 文", "平均分:70", "班级名字:初 一 Ａ班", "总分数:70", "排名:2" }),
          n({ "考试名称: 班级联考", "科目名字:'语 文", "平均分:88", "班级名字:初 一 Ａ班", "总分数:88", "排名:1" }),
          QStringLiteral("前进1名") },
        { QStringLiteral("odd names: class, total, mixed scripts"),
          QStringLiteral("class-total"),
          {},
          QStringLiteral("Grade 7 初一"),
          QStringLiteral("Ａ班"),
          QStringLiteral("期中 考试"),
          {},
          false,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中 考试", "班级名字:Grade 7 初一 Ａ班", "总分数:60", "排名:1" }),
          QString(),
          QStringLiteral("前进0名") },
        { QStringLiteral("odd names: class, total, blanks"),
          QStringLiteral("class-total"),
          {},
          QStringLiteral("初 一"),
          QStringLiteral("一 班"),
          QStringLiteral("期中 考试"),
          {},
          false,
          QStringLiteral("班级联考"),
          n({ "考试名称: 期中 考试", "班级名字:初 一 一 班", "总分数:300", "排名:1" }),
          n({ "考试名称: 班级联考", "班级名字:初 一 一 班", "总分数:165", "排名:1" }),
          QStringLiteral("前进0名") },
    };
}
