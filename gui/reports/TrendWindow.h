// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ClassTrend.h"
#include "core/reports/ReportTable.h"
#include "core/reports/StudentTrend.h"
#include "gui/controls/MdiChild.h"

#include <QList>
#include <QString>

#include <optional>

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;
class StudentFilterPanel;

// The trend windows, one class told apart by a table of kinds: a student's total and ranks in
// every exam the student sat (学生成绩走势), and a class's average in a subject or the total
// against the grade's (班级成绩走势). A student or class is picked in the student filter panel;
// the chart and the figures below it follow at once. The chart saves as a picture and prints
// with its figures.
class TrendWindow : public MdiChild
{
    Q_OBJECT
public:
    struct Kind
    {
        QString formName;
        QString caption;
        bool student; // a student's trend, else a class's
    };
    static const QList<Kind>& kinds();
    // Nullptr for a name that is not one of the kinds.
    static TrendWindow* create(const QString& formName, QWidget* parent = nullptr);

    TrendWindow(const Kind& kind, QWidget* parent = nullptr);

    bool Load() override;

    // Shows the trend of a student (by key), as a pick in the grid would; false when there is
    // no such student.
    bool ShowStudent(qint64 studentId);
    // The student with this 学号, handed over by the student record or the search.
    void ShowItem(const QVariant& studentNo) override;
    // Shows the trend of the student or class picked last, for the chosen subject.
    void ShowTrend();

    QChart* chart() const;
    const Reports::ReportTable& figures() const;
    // Saves the chart as a PNG picture; an empty text, or what went wrong.
    QString SaveChart(const QString& path) const;

    const Kind& kind() const { return m_kind; }

private:
    void setChart(QChart* chart, const Reports::ReportTable& figures);
    void onSavePicture();
    void onPrint();

    Kind m_kind;
    StudentFilterPanel* m_panel;
    QLabel* m_student = nullptr; // lblStudent
    QLabel* m_class; // lblClass
    QComboBox* m_subject = nullptr;
    QPushButton* m_save;
    QPushButton* m_print;
    QChartView* m_view;
    QTableView* m_table;
    ReportTableModel* m_model;
};
