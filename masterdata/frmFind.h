#pragma once

#include "MdiChild.h"
#include "RecordSet.h"

#include <QVariant>

class DataGrid;
class QComboBox;
class QPushButton;
class QRadioButton;
class UsrText;

// Student search: lists the students of tblStudent in "dg" and narrows the list by class
// ("筛选") or by number, name or age ("查找"). The number of the row last made current is left
// in SelectedStudentNo; a double-click opens the student records window with it.
class frmFind : public MdiChild
{
    Q_OBJECT
public:
    explicit frmFind(QWidget* parent = nullptr);
    ~frmFind() override;

    bool Load() override;
    // Opens a selection of students and binds the grid to it; the previous list is released.
    // Throws DbError.
    void ListViewLoadData(const QString& where = {}, const QVariantList& params = {});

    RecordSetPtr recordSet() const { return m_rs; }

private:
    void loadAll();
    void onFilter();
    void onFind();
    void onRowChange();
    void onDoubleClick();
    // The condition on ClassID of the chosen class, appended to `where` and `params`; none for
    // "全部班级" or a name that is not in tblClass.
    void addClassCondition(QStringList& where, QVariantList& params) const;

    RecordSetPtr m_rs;
    bool m_binding = false;
    UsrText* m_text; // UsrText1
    QComboBox* m_class; // ComClass
    QPushButton* m_filter; // isButton1
    QRadioButton* m_byNumber;
    QRadioButton* m_byName;
    QRadioButton* m_byAge;
    QPushButton* m_find; // cmdFind
    QPushButton* m_all; // cmdAll
    DataGrid* m_dg;
};
