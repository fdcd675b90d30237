// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/analysis/DataStamp.h"
#include "core/data/RecordSet.h"
#include "core/marks/MarkList.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/RequiredFields.h"

#include <QElapsedTimer>

#include <optional>

class DataGrid;
class GridFilterBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class RecordSetLoader;
class StudentFilterPanel;
class TextField;
class LookupCombo;

// Score entry: pick a student with the filter panel, an exam and a subject, type the mark (or
// choose 缺考 or 免考 beside it) and press "成绩录入". An existing mark or state is overwritten
// only after the user agreed. Refused to ordinary users when it loads.
//
// DgCj lists every mark (qryExam). A mark recorded here is put among the rows shown, where
// qryExam lists it, as long as nobody else wrote since they were read (the data stamp tells);
// otherwise, and when the window becomes the active one after others wrote, every mark is read
// again in the background. Either way the mark just recorded is then the current row of DgCj,
// in view. The filter box above DgCj narrows it to the marks whose name, grade, class, exam or
// subject holds what is typed.
class MarkEntryWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit MarkEntryWindow(QWidget* parent = nullptr);
    ~MarkEntryWindow() override;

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
    // Makes the mark last recorded the current row of DgCj, in view, once the rows shown hold it;
    // a filter that hides it is emptied.
    void selectWritten();

    RequiredFields m_required { this };
    StudentFilterPanel* m_panel;
    LookupCombo* m_exam;
    LookupCombo* m_subject;
    QComboBox* m_markKind; // cboMarkKind: 成绩, 缺考 or 免考
    TextField* m_mark; // UsrText1
    QPushButton* m_record; // isButton1
    QLabel* m_student; // lblStudent
    DataGrid* m_marks; // DgCj
    GridFilterBox* m_marksFilter; // DgCjFilter
    RecordSetLoader* m_marksLoader; // DgCjLoader
    // The data stamp as it stood when the last read of every mark began, and as the rows shown
    // stand for (nothing when not known: rows of an earlier read, or none yet).
    std::optional<DataStamp::Counters> m_readFrom;
    std::optional<DataStamp::Counters> m_shownAt;
    // Marks written here and not yet placed in DgCj (m_shownAt counts them already).
    QList<MarkList::Change> m_toPlace;
    QElapsedTimer m_toPlaceSince; // since the first of them
    QTimer* m_placeTimer;
    // The mark last recorded, until DgCj shows it.
    std::optional<MarkList::Change> m_toSelect;
};
