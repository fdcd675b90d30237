// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// What is imported, and what a column of a sheet can mean.
namespace Import {

// Items: marks per question of one exam's paper of one subject, a column per question.
enum class Kind { Students, Marks, Items };

enum class Field {
    None, // not read
    StudentNo, // 学号
    ExamNo, // 考号: often not the 学号; read as the 学号 only once the user says so
    Name, // 名字 / 姓名
    Sex,
    Age,
    Phone,
    Address,
    Nation,
    NativePlace,
    BirthDate,
    Grade,
    Class,
    Exam, // 考试名称, in a sheet of marks
    Subject, // 科目, in a sheet of one mark per row
    Mark, // 成绩, in a sheet of one mark per row
    SubjectMark, // a column of one subject's marks (its name in ColumnMapping::subject)
    NotASubject, // 序号, 总分, 名次, 排名, 备注…: known, and never a subject
    Question, // a column of one question's marks or answers (its heading in MappedColumn::question)
    Total, // 总分 beside the questions: checked against their sum
};

// What the user should do with a mark already stored for the same student, exam and subject.
enum class OnExisting { Stop, Keep, Replace };

// The name of a field as the mapping shows it ("学号", "名字", "科目：语文" is built by the caller).
QString FieldName(Field field);
// The fields a column of this kind of sheet may be given (SubjectMark once per subject is added
// by the caller), in the order a list of choices shows them.
QList<Field> FieldChoices(Kind kind);

} // namespace Import
