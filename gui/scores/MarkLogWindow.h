// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/MdiChild.h"

class DataGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// 成绩修改记录: every mark added, changed or deleted, newest first, narrowed by student, class,
// exam, subject, user and days, and exported to a workbook. It only reads: no window can change
// or delete the record. Super administrators only.
class MarkLogWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit MarkLogWindow(QWidget* parent = nullptr);

    bool Load() override;
    void Activate() override;

private:
    void fillChoices();
    void query();
    void exportRows();

    QLineEdit* m_studentNo;
    QComboBox* m_grade;
    QComboBox* m_class;
    QComboBox* m_exam;
    QComboBox* m_subject;
    QComboBox* m_user;
    QCheckBox* m_useSince;
    QDateEdit* m_since;
    QCheckBox* m_useUntil;
    QDateEdit* m_until;
    QPushButton* m_query;
    QPushButton* m_export;
    DataGrid* m_grid;
};
