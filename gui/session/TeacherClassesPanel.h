// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QComboBox;
class QListWidget;
class QPushButton;

// 任教班级 in 用户管理: the classes and subjects a teacher (任课教师) teaches, which the web
// service lets them enter marks for. Shown for the user of the grid's current row; for any
// other level it says that only teachers have classes.
class TeacherClassesPanel : public QGroupBox
{
    Q_OBJECT
public:
    explicit TeacherClassesPanel(QWidget* parent = nullptr);

    // The user whose classes are shown (0: none).
    void setUser(qint64 userKey, const QString& name, int level);
    // Fills the grade, class and subject lists again (the name lists may have changed).
    void reloadChoices();

private:
    void reload();
    void onAdd();
    void onRemove();

    qint64 m_user = 0;
    QList<qint64> m_rows; // tblTeacherClass keys of the list's lines
    QListWidget* m_list; // lstTaught
    QComboBox* m_grade; // cboTaughtGrade
    QComboBox* m_class; // cboTaughtClass
    QComboBox* m_subject; // cboTaughtSubject
    QPushButton* m_add; // cmdAddTaught
    QPushButton* m_remove; // cmdRemoveTaught
};
