// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkLines.h"

#include <QWidget>

class QDoubleSpinBox;
class QPushButton;

// Below the subject list: what the subject clicked last is marked out of, its 满分 and the three
// lines, saved with "保存分数线" (FullMarkService::setSubject). A full mark changed while the
// lines stand at their usual shares (60 %, 85 %, 40 %) takes the lines along.
class SubjectMarksPanel : public QWidget
{
    Q_OBJECT
public:
    explicit SubjectMarksPanel(QWidget* parent = nullptr);

    // The subject's values; no subject (0) empties and disables the panel. Throws DbError.
    void showSubject(qint64 subjectId);
    // Saves the values shown for the subject; false when refused (the user was told why) or
    // when there is no subject.
    bool save();

    MarkLines lines() const;
    void setLines(const MarkLines& lines);

private:
    void onFullChanged(double full);

    qint64 m_subject = 0;
    double m_full = 100; // the full mark the lines were set for
    QDoubleSpinBox* m_fullBox;
    QDoubleSpinBox* m_passBox;
    QDoubleSpinBox* m_excellentBox;
    QDoubleSpinBox* m_lowBox;
    QPushButton* m_save;
};
