// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/FullMarks.h"

#include <QDialog>
#include <QList>

class QTableWidget;

// 本次考试满分设置: for one exam, every subject's full mark and lines as the exam goes by them.
// A subject ticked "单独设定" has the exam's own, the others go by the subject's (shown, not
// editable). "确定" saves them all in one write (FullMarkService::setExamSubjects) and closes;
// a refusal keeps the dialog open with the reason shown.
class ExamFullMarksDialog : public QDialog
{
    Q_OBJECT
public:
    // Throws DbError when the subjects cannot be read.
    ExamFullMarksDialog(qint64 examId, const QString& examName, QWidget* parent = nullptr);

    // Saves, and closes when the save went through.
    void accept() override;

    // Row by row, as shown: the lines of a subject with "单独设定" ticked, otherwise nothing.
    QList<std::optional<MarkLines>> shownLines() const;
    // Ticks a row's "单独设定" and puts lines into it, as a user would.
    void setOwnLines(int row, const std::optional<MarkLines>& lines);

private:
    void showRow(int row, const MarkLines& lines, bool own);

    qint64 m_exam;
    QList<FullMarks::SubjectLines> m_subjects;
    QTableWidget* m_table;
};
