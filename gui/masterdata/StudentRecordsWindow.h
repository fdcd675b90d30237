// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/data/RecordSet.h"
#include "core/services/StudentService.h"
#include "gui/controls/MdiChild.h"

#include <QHash>

#include <memory>

class DataGrid;
class GridFilterBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QPushButton;
class TextField;
class RecordToolbar;
class LookupCombo;

// Student records: the students of tblStudent in the grid "dg", the grid's current row copied
// into the inputs, and adding, editing and deleting through the record toolbar "usrBar1".
// Opened with a student's number as its opening item (left with the host by the search window),
// it shows that one student.
class StudentRecordsWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit StudentRecordsWindow(QWidget* parent = nullptr);

    bool Load() override;
    void Activate() override;
    // Shows the student with this 学号 alone, as an opening with it does; while a student is
    // being added or edited it says so and changes nothing.
    void ShowItem(const QVariant& studentNo) override;

    // Copies the grid's current row into the inputs.
    void LoadData();
    // Empties the inputs for a new student; the grade keeps its text, the date of birth stays
    // empty until one is chosen.
    void ClearData();

    RecordSetPtr recordSet() const { return m_rs; }
    bool isAddingRecord() const { return m_newRecord; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onAddNew();
    void onCancel();
    void onEdit();
    void onDelData();
    void onSave();
    // The save after the required fields; returns whether the toolbar goes back to browsing.
    bool checkAndSave(int state);
    // Writes the inputs through the student service (a new student while adding) and shows the
    // row as stored; a refusal is shown. Throws DbError.
    bool SaveData(bool adding);
    StudentRecord inputs() const;
    // Shows a refusal of the service; one about an input puts the focus there.
    void showRefusal(const ServiceResult& refusal);
    QVariant birthDate() const;
    void setBirthDate(const QVariant& date);
    // The names of every class and grade, for the grid. Throws DbError.
    void readKeyNames();

    RecordSetPtr m_rs;
    bool m_newRecord = false;

    QGroupBox* m_baseFrame;
    QGroupBox* m_otherFrame;
    TextField* m_number; // UsrText1 学号
    QComboBox* m_class; // ComClass
    LookupCombo* m_year; // ComYear
    TextField* m_name; // UsrText5 名字
    TextField* m_age; // UsrText2 年龄
    QComboBox* m_sex; // usrCombo4 性别
    TextField* m_nation; // UsrText7 民族
    TextField* m_phone; // UsrText3 联系电话
    TextField* m_address; // UsrText10 家庭地址
    QDateEdit* m_birth; // DTPicker1 出生年月日
    TextField* m_native; // UsrText4 籍贯
    QPushButton* m_print; // isButton2
    QPushButton* m_trend; // cmdTrend: the current student's trend
    RecordToolbar* m_bar;
    DataGrid* m_dg;
    GridFilterBox* m_filterBox; // dgFilter
    // The names the grid shows for the class and grade keys, read at load and each activation.
    std::shared_ptr<QHash<qint64, QString>> m_classNames = std::make_shared<QHash<qint64, QString>>();
    std::shared_ptr<QHash<qint64, QString>> m_gradeNames = std::make_shared<QHash<qint64, QString>>();
};
