// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/marks/MarkSheet.h"
#include "gui/controls/MdiChild.h"

#include <memory>

class MarkSheetGrid;
class MarkSheetModel;
class QComboBox;
class QLabel;
class QPushButton;

// 成绩表录入: one class's marks of one exam as a spreadsheet, beside 成绩录入. Every cell is
// checked as it is left (a refused one stays red until mended); the save writes every change
// in one transaction, and a mark changed meanwhile on another computer is shown with both
// values for the user to choose. Refused to ordinary users when it loads.
class MarkSheetWindow : public MdiChild
{
    Q_OBJECT
public:
    explicit MarkSheetWindow(QWidget* parent = nullptr);
    ~MarkSheetWindow() override;

    bool Load() override;
    void Activate() override;

    // The changes not saved yet.
    int unsavedCount() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fillChoices();
    void loadSheet();
    void save();
    // Whether the changes not saved may go (asks when there are any).
    bool mayDropChanges();
    void showState();

    QComboBox* m_grade;
    QComboBox* m_class;
    QComboBox* m_exam;
    QPushButton* m_load;
    QPushButton* m_save;
    QLabel* m_state;
    MarkSheetGrid* m_grid;
    MarkSheetModel* m_model;
    std::unique_ptr<MarkSheet> m_sheet;
    QString m_sheetClass; // the grade and class of the sheet shown, as they were chosen
};
