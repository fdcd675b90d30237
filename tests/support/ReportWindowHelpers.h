// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/reports/ReportTableModel.h"
#include "tests/support/RequiredChild.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

// The grids and choices of the report windows as their tests read and set them.

inline ReportTableModel* ReportModelOf(QWidget* w, const char* grid)
{
    return qobject_cast<ReportTableModel*>(RequiredChild<QTableView>(w, QString::fromLatin1(grid))->model());
}

// Chooses `text` in the choice named `box` (failing the test when it is not offered).
inline void ChooseInReport(QWidget* w, const char* box, const QString& text)
{
    auto* c = RequiredChild<QComboBox>(w, QString::fromLatin1(box));
    const int at = c->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    c->setCurrentIndex(at);
}
