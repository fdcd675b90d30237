// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace Reports {

// A table of figures as the report windows show, export and print it, and as the tool prints
// it: a title, headed columns of one kind each, rows of cells. A cell is null (empty), a
// number or a text; a percent cell holds the percent (85.5 for 85.5 %).
struct ReportColumn
{
    enum class Kind {
        Text,
        Whole, // 参考人数, 名次
        Figure, // two decimals
        Percent, // two decimals, in percent
        Measure, // four decimals: 难度, 区分度, correlations
    };
    QString heading;
    Kind kind = Kind::Text;
};

struct ReportTable
{
    QString title;
    QList<ReportColumn> columns;
    QList<QVariantList> rows;

    // "85.33", "3", "85.50%" (with the sign) or "85.50" (without), "0.6523"; empty for a null cell.
    static QString CellText(const QVariant& value, ReportColumn::Kind kind, bool percentSign = true);
    QString cellText(int row, int column, bool percentSign = true) const;
};

// One sheet of an exported workbook: its tables one below the other.
struct ReportSheet
{
    QString name;
    QList<ReportTable> tables;
};

} // namespace Reports
