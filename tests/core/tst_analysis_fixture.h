#pragma once

#include <QString>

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
