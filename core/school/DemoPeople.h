// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>

class DemoRandom;

// Plausible student records for the demo school: names, birthdays and addresses as an
// office would hold them. Everything comes from the generator, so a seed fixes every record.
namespace DemoPeople {

struct Student
{
    QString number; // 学号
    QString name;
    QString sex; // "男" or "女"
    int age = 0;
    QString phone;
    QString address;
    QString ethnicGroup;
    QString nativePlace;
    QDate birthday;
};

// The school year the demo is set in begins in September of this year.
constexpr int kSchoolYear = 2024;
// Ages are given as on this day, the end of that school year.
QDate referenceDay();

// `grade` counts from 0 (the first year of the school), `classNo` and `seat` from 1.
Student makeStudent(DemoRandom& random, int grade, int classNo, int seat);

} // namespace DemoPeople
