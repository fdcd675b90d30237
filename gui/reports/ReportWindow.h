// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/MdiChild.h"

#include <QString>

class QBoxLayout;
class QComboBox;
class QGridLayout;
class QPushButton;

// What the report windows of one exam share: a caption, the grade and exam choices (and
// whatever other choices the window adds), filled when the window opens and again whenever it
// becomes the active window, so that a grade or exam added meanwhile is offered.
class ReportWindow : public MdiChild
{
    Q_OBJECT
public:
    bool Load() override;
    void Activate() override;

protected:
    ReportWindow(const QString& formName, const QString& caption, QWidget* parent);

    // A label and a choice, named lbl… and cbo…, added to a row.
    QComboBox* addChoice(QBoxLayout* row, const QString& name, const QString& label);
    QComboBox* addChoice(QGridLayout* grid, int row, int column, const QString& name, const QString& label);
    // The grade and exam choices, added to a row; the exam offered first is the latest.
    void addGradeAndExam(QBoxLayout* row);
    // "导出" and "打印" at the end of a row, usable once there is something to export.
    void addExportAndPrint(QBoxLayout* row);
    // Fills the window's choices; throws DbError. The grade and exam choices are filled already.
    virtual void fillChoices() { }
    // True when a grade and an exam are chosen; otherwise the user is asked to choose them.
    bool gradeAndExamChosen() const;

    QComboBox* m_grade = nullptr; // cboYear
    QComboBox* m_exam = nullptr; // cboExam
    QPushButton* m_export = nullptr; // btnExport
    QPushButton* m_print = nullptr; // btnPrint

private:
    void fillAll();
};
