// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/MdiChild.h"

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

// 家长查询设置 (super administrators and administrators): what parents see in the web service.
// The exams published to parents and from when (tblPublished: an exam, 公布时间), whether ranks are
// shown (cboRanks), and the parents' codes: a sheet of new codes for a class saved as a PDF to
// print and cut apart (cmdMakeCodes), or a new code for one student by 学号 (cmdMakeOneCode), each
// replacing the student's old one.
class ParentAccessWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit ParentAccessWindow(QWidget* parent = nullptr);

    bool Load() override;

private:
    void reloadExams();
    void onPublish();
    void onWithdraw();
    void onRanks(int index);
    void onMakeCodes();
    void onMakeOneCode();
    qint64 chosenExam() const;

    QList<qint64> m_exams; // the keys of tblPublished's rows
    QTableWidget* m_table; // tblPublished
    QDateTimeEdit* m_from; // dtPublishFrom
    QPushButton* m_publish; // cmdPublish
    QPushButton* m_withdraw; // cmdWithdraw
    QComboBox* m_ranks; // cboRanks
    QComboBox* m_grade; // cboCodeGrade
    QComboBox* m_class; // cboCodeClass
    QPushButton* m_makeCodes; // cmdMakeCodes
    QLineEdit* m_number; // txtCodeNumber
    QPushButton* m_makeOne; // cmdMakeOneCode
};
