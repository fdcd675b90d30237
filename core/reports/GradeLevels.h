// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace Reports {

// 等级 by the share of the grade above a student: (students with a higher mark) ÷ (students
// with a mark). With the default shares A goes to a share under 15 %, B under 50 %, C under
// 85 %, D under 95 %, E to the rest; equal marks share a share and so a 等级.
struct LevelShares
{
    // In percent, A to E; they add up to 100.
    QList<double> percents { 15, 35, 35, 10, 5 };

    static QStringList Names(); // A B C D E
    // Empty when the shares can be used; otherwise what is wrong with them.
    QString problem() const;
};

class GradeLevels
{
public:
    GradeLevels(QList<double> marks, const LevelShares& shares);

    // The 等级 of a mark among the marks; empty when there are no marks.
    QString levelOf(double mark) const;

private:
    QList<qint64> m_keys; // highest first
    QList<double> m_upTo; // cumulative percents of A, B, C, D
};

} // namespace Reports
