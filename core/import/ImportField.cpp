// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import/ImportField.h"

namespace Import {

// Each enumerator has its own case and there is no default, so a compiler can warn when a Field is
// added without a name. The empty string at the end is reached only by a value outside the enum.
QString FieldName(Field field)
{
    switch (field) {
    case Field::None:
        return QStringLiteral("不读取");
    case Field::StudentNo:
        return QStringLiteral("学号");
    case Field::ExamNo:
        return QStringLiteral("考号");
    case Field::Name:
        return QStringLiteral("姓名");
    case Field::Sex:
        return QStringLiteral("性别");
    case Field::Age:
        return QStringLiteral("年龄");
    case Field::Phone:
        return QStringLiteral("联系电话");
    case Field::Address:
        return QStringLiteral("家庭地址");
    case Field::Nation:
        return QStringLiteral("民族");
    case Field::NativePlace:
        return QStringLiteral("籍贯");
    case Field::BirthDate:
        return QStringLiteral("出生年月日");
    case Field::Grade:
        return QStringLiteral("年级");
    case Field::Class:
        return QStringLiteral("班级");
    case Field::Exam:
        return QStringLiteral("考试");
    case Field::Subject:
        return QStringLiteral("科目");
    case Field::Mark:
        return QStringLiteral("成绩");
    case Field::SubjectMark:
        return QStringLiteral("科目成绩");
    case Field::NotASubject:
        return QStringLiteral("不是科目");
    case Field::Question:
        return QStringLiteral("小题");
    case Field::Total:
        return QStringLiteral("总分");
    }
    return {};
}

// ExamNo, NotASubject and SubjectMark are in none of the three lists. A 考号 column is therefore
// read as the 学号 by giving it StudentNo, not by a choice of its own.
QList<Field> FieldChoices(Kind kind)
{
    // None comes first in each list, so a column can be set to be left unread whatever the kind of
    // sheet.
    if (kind == Kind::Students)
        return { Field::None,    Field::StudentNo, Field::Name,        Field::Sex,       Field::Age,   Field::Phone,
                 Field::Address, Field::Nation,    Field::NativePlace, Field::BirthDate, Field::Grade, Field::Class };
    if (kind == Kind::Items)
        return {
            Field::None, Field::StudentNo, Field::Name, Field::Grade, Field::Class, Field::Question, Field::Total
        };
    // Marks is the kind left over after the two tests above; a new Kind would also get this list
    // until it has its own branch.
    return { Field::None,  Field::StudentNo, Field::Name,    Field::Grade,
             Field::Class, Field::Exam,      Field::Subject, Field::Mark };
}

} // namespace Import
