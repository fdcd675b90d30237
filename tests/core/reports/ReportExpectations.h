// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/ReportFixture.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <optional>

// The report figures computed again, plainly, from the rows of ReportFixture.h: the tests
// compare the program's figures with these one by one.
namespace Expect {

inline bool inScope(const ReportFixtureStudent& s, const QString& grade, const QString& klass)
{
    return s.grade == grade && (klass.isEmpty() || s.klass == klass);
}

inline std::optional<double> markOf(int student, const QString& exam, const QString& subject)
{
    for (const ReportFixtureMark& m : ReportFixtureMarks())
        if (m.student == student && m.exam == exam && m.subject == subject)
            return m.mark;
    return std::nullopt;
}

// A subject's marks, or (empty subject) the totals, of the students with one.
inline QList<double> marks(const QString& exam, const QString& grade, const QString& klass, const QString& subject)
{
    QList<double> out;
    for (const ReportFixtureStudent& s : ReportFixtureStudents()) {
        if (!inScope(s, grade, klass))
            continue;
        std::optional<double> v;
        for (const QString& j : ReportFixtureSubjects()) {
            if (!subject.isEmpty() && j != subject)
                continue;
            if (const auto m = markOf(s.id, exam, j))
                v = v.value_or(0) + *m;
        }
        if (v)
            out << *v;
    }
    return out;
}

// The subjects someone of the grade sat in the exam, in list order.
inline QStringList subjectsSat(const QString& exam, const QString& grade)
{
    QStringList out;
    for (const QString& j : ReportFixtureSubjects())
        if (!marks(exam, grade, {}, j).isEmpty())
            out << j;
    return out;
}

// The full mark of a subject or of the total (every subject out of 100).
inline double full(const QString& exam, const QString& grade, const QString& subject)
{
    return subject.isEmpty() ? 100.0 * subjectsSat(exam, grade).size() : 100.0;
}

// The competition rank of a total among those of the grade or class: 1 + how many are higher.
inline int rank(double total, const QList<double>& all)
{
    return 1 + int(std::count_if(all.cbegin(), all.cend(), [&](double x) { return x > total + 1e-6; }));
}

inline double mean(const QList<double>& v)
{
    double s = 0;
    for (double x : v)
        s += x;
    return s / v.size();
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double deviation(const QList<double>& v)
{
    const double m = mean(v);
    double s = 0;
    for (double x : v)
        s += (x - m) * (x - m);
    return std::sqrt(s / v.size());
}

// Percent of the marks for which `test` holds.
template <class Test> double rate(const QList<double>& v, Test test)
{
    int n = 0;
    for (double x : v)
        n += test(x) ? 1 : 0;
    return 100.0 * n / v.size();
}

} // namespace Expect
