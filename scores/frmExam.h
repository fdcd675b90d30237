#pragma once

#include "DataStamp.h"
#include "MarkList.h"
#include "MdiChild.h"
#include "RecordSet.h"

#include <QElapsedTimer>

#include <optional>

class DataGrid;
class QLabel;
class QPushButton;
class QTimer;
class RecordSetLoader;
class StudentFilterPanel;
class UsrText;
class usrCombo;

// Score entry: pick a student with the filter panel, an exam and a subject, type the mark and
// press "成绩录入". An existing mark is overwritten only after the user agreed. Refused to
// ordinary users when it loads.
//
// DgCj lists every mark (qryExam). A mark recorded here is put among the rows shown, where
// qryExam lists it, as long as nobody else wrote since they were read (the data stamp tells);
// otherwise, and when the window becomes the active one after others wrote, every mark is read
// again in the background.
class frmExam : public MdiChild
{
    Q_OBJECT
public:
    explicit frmExam(QWidget* parent = nullptr);
    ~frmExam() override;

    bool Load() override;
    void Activate() override;

private:
    void onRecord();
    void showMarks();
    void marksLoaded(const RecordSetPtr& rows);
    // After this window wrote `change`: the new row to be placed among those shown, or every
    // mark read again.
    void showWritten(const MarkList::Change& change, bool wasReading);
    void placeWritten();

    StudentFilterPanel* m_panel;
    usrCombo* m_exam;
    usrCombo* m_subject;
    UsrText* m_mark; // UsrText1
    QPushButton* m_record; // isButton1
    QLabel* m_student; // lblStudent
    DataGrid* m_marks; // DgCj
    RecordSetLoader* m_marksLoader; // DgCjLoader
    // The data stamp as it stood when the last read of every mark began, and as the rows shown
    // stand for (nothing when not known: rows of an earlier read, or none yet).
    std::optional<DataStamp::Counters> m_readFrom;
    std::optional<DataStamp::Counters> m_shownAt;
    // Marks written here and not yet placed in DgCj (m_shownAt counts them already).
    QList<MarkList::Change> m_toPlace;
    QElapsedTimer m_toPlaceSince; // since the first of them
    QTimer* m_placeTimer;
};
