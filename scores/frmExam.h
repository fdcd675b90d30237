#pragma once

#include "MdiChild.h"
#include "RecordSet.h"

class DataGrid;
class QLabel;
class QPushButton;
class RecordSetLoader;
class StudentFilterPanel;
class UsrText;
class usrCombo;

// Score entry: pick a student with the filter panel, an exam and a subject, type the mark and
// press "成绩录入". An existing mark is overwritten only after the user agreed. Refused to
// ordinary users when it loads.
class frmExam : public MdiChild
{
    Q_OBJECT
public:
    explicit frmExam(QWidget* parent = nullptr);
    ~frmExam() override;

    bool Load() override;

private:
    void onRecord();
    void showMarks();
    void marksLoaded(const RecordSetPtr& rows);

    StudentFilterPanel* m_panel;
    usrCombo* m_exam;
    usrCombo* m_subject;
    UsrText* m_mark; // UsrText1
    QPushButton* m_record; // isButton1
    QLabel* m_student; // lblStudent
    DataGrid* m_marks; // DgCj
    RecordSetLoader* m_marksLoader; // DgCjLoader
};
