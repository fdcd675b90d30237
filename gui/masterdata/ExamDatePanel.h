// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QCheckBox;
class QDateEdit;
class QPushButton;

// Below the exam list: the day the exam clicked last was held (考试日期), or none, saved with
// "保存日期" (FullMarkService::setExamDate). The dates order the exams in the trends.
class ExamDatePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ExamDatePanel(QWidget* parent = nullptr);

    // The exam's date; no exam (0) empties and disables the panel. Throws DbError.
    void showExam(qint64 examId);
    // Saves the date shown (or none); false when refused or when there is no exam.
    bool save();

private:
    qint64 m_exam = 0;
    QDateEdit* m_date;
    QCheckBox* m_none;
    QPushButton* m_save;
};
