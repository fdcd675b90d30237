// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/services/StudentSearch.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/RequiredFields.h"

class DataGrid;
class QComboBox;
class QPushButton;
class QRadioButton;
class TextField;

// Student search: lists the students of tblStudent in "dg" and narrows the list by class
// ("筛选") or by number, name or age ("查找"). The number of the row last made current is what
// the student records window shows the next time it opens (its opening item, kept by the
// host); a double-click opens that window, or brings it to the front when it is open, and
// "成绩走势" shows the student's trend.
class StudentSearchWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit StudentSearchWindow(QWidget* parent = nullptr);
    ~StudentSearchWindow() override;

    bool Load() override;
    // Binds the grid to a selection of students (every student when none is given); the
    // previous list is released. Throws DbError.
    void ListViewLoadData(RecordSetPtr rows = {});

    RecordSetPtr recordSet() const { return m_rs; }

private:
    // The class the combo names; nothing when it shows every class.
    std::optional<QString> classChosen() const;
    void loadAll();
    void onFilter();
    void onFind();
    // Lists what the search finds in the chosen class; a refused search keeps the list.
    void search(StudentSearch::By by);
    // Leaves the number for the next opening of the student records window.
    void handOver(const QString& number);
    void onRowChange();
    void onDoubleClick();

    RecordSetPtr m_rs;
    bool m_binding = false;
    RequiredFields m_required { this };
    TextField* m_text; // UsrText1
    QComboBox* m_class; // ComClass
    QPushButton* m_filter; // isButton1
    QRadioButton* m_byNumber;
    QRadioButton* m_byName;
    QRadioButton* m_byAge;
    QPushButton* m_find; // cmdFind
    QPushButton* m_all; // cmdAll
    QPushButton* m_trend; // cmdTrend
    DataGrid* m_dg;
};
