// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkSheet.h"

#include <QDialog>

class QTableWidget;

// The marks another computer changed since the sheet was read, each with the mark read, the
// mark stored now and the one the user typed. For each the user keeps what they typed
// (ticked, the default) or takes the stored mark; nothing is written unless they go on.
class MarkConflictDialog : public QDialog
{
    Q_OBJECT
public:
    MarkConflictDialog(const MarkSheet& sheet, const QList<MarkSheet::Conflict>& conflicts, QWidget* parent = nullptr);

    // After exec(): whether the user keeps their own mark for conflict `i`.
    bool keepsMine(int i) const;
    // For tests and the keyboard: tick or untick every row.
    void keepAll(bool mine);

private:
    QTableWidget* m_table;
};
