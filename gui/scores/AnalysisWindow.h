// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/analysis/Analysis.h"
#include "core/analysis/AnalysisKinds.h"
#include "gui/controls/MdiChild.h"

#include <QList>
#include <QString>

class DataGrid;
class NoteBox;
class QCheckBox;
class QLabel;
class QPushButton;
class RecordSetLoader;
class StudentFilterPanel;
class LookupCombo;

// The four analysis windows, one class told apart by the table of analysis kinds in core: a
// student in one subject (frmViewExam), a student's exam total (frmViewBjZf), a class in one
// subject (frmViewBjPM) and a class's exam total (frmViewBjhz). They share the filter panel,
// the exam, subject and comparison choices, "统计", "比对", "打印明细" (of DgCj) and
// "导出学生列表", the result grid DgCj
// and the two notes; the kind says which analysis runs, which working table it reads and
// whether the window picks a student (with "年级统计") or a class.
class AnalysisWindow : public MdiChild
{
    Q_OBJECT
public:
    // Nullptr for a name that is not one of the four.
    static AnalysisWindow* create(const QString& formName, QWidget* parent = nullptr);

    AnalysisWindow(const AnalysisKind& kind, QWidget* parent = nullptr);
    ~AnalysisWindow() override;

    // Brings the working table up to date (a rebuild only where the data changed since it was
    // built), fills the main window and lists every student; DgCj fills in the background.
    bool Load() override;

    // One analysis for an exam: its note (empty when the selection has no rows, or when no
    // student or class is chosen); the analysis's rows become the current result in DgCj.
    // Throws DbError.
    QString PrintN(const QString& exam);

    const AnalysisKind& kind() const { return m_kind; }

private:
    // Brings the window's working table up to date (beside the windows when it is not); false
    // when that failed (the failure shown) or the user stopped it.
    bool refreshWorkTable();
    Analysis::Result analyse(const QString& exam) const;
    void showResult(const RecordSetPtr& rows);
    void onStatistics();
    void onCompare();

    const AnalysisKind& m_kind;
    StudentFilterPanel* m_panel;
    QLabel* m_student = nullptr; // lblStudent
    QLabel* m_class; // lblClass
    QCheckBox* m_grade = nullptr; // Check1
    LookupCombo* m_exam;
    LookupCombo* m_subject = nullptr;
    LookupCombo* m_compareExam; // usrCombo1
    QPushButton* m_export; // isButton2: the result grid DgCj
    QPushButton* m_exportStudents; // isButton4: the panel's students
    QPushButton* m_statistics;
    QPushButton* m_compare;
    DataGrid* m_result; // DgCj
    RecordSetLoader* m_allRows; // DgCjLoader: what DgCj shows when the window opens
    NoteBox* m_note;
    QLabel* m_change; // lblNote
    NoteBox* m_compareNote; // txtNote1
};
