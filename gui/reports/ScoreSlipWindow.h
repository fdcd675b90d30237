// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/GradeLevels.h"
#include "core/reports/ScoreSlips.h"
#include "gui/reports/ReportWindow.h"

#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class ReportTableModel;

// 成绩单: the score slips of one exam for a class or the whole grade, listed in the window,
// saved as a PDF file or printed, several to a page with cut lines. With "显示等级" the slips
// show 等级 by the editable shares instead of ranks; with "失分题" the questions each student lost
// marks on, in the subjects with marks per question.
class ScoreSlipWindow : public ReportWindow
{
    Q_OBJECT
public:
    explicit ScoreSlipWindow(QWidget* parent = nullptr);

    // The slips as the choices ask for them, made anew from the marks as they are now; nothing
    // when they cannot be made (the user was told why).
    std::optional<Reports::ScoreSlips> MakeSlips();
    Reports::SlipRequest request() const;

    static QString WholeGradeText(); // 全年级
    static QString NoComparisonText(); // （不比对）

private:
    void fillChoices() override;
    void showLevelChoices();
    void onSavePdf();
    void onPrint();

    QComboBox* m_class;
    QComboBox* m_compare;
    QCheckBox* m_levels;
    QCheckBox* m_lostItems;
    QCheckBox* m_parentCodes; // chkParentCodes
    QList<QDoubleSpinBox*> m_shares;
    QSpinBox* m_perPage;
    QPushButton* m_make;
    QPushButton* m_savePdf;
    QPushButton* m_print;
    QLabel* m_count;
    QTableView* m_table;
    ReportTableModel* m_model;
};
