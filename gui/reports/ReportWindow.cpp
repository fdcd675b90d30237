// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/reports/ReportWindow.h"

#include "core/data/Database.h"
#include "core/reports/ExamOrder.h"
#include "core/reports/ReportChoices.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"
#include "gui/reports/ReportOutput.h"
#include "gui/scores/ScoreControls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

// Keeps the choices of a report window filled from the database. Load and Activate both run
// fillAll, which fills the grade and exam boxes and then calls the subclass's fillChoices; Load
// also puts the window into the MDI client and tells whether that worked. The subclass's
// constructor creates its boxes with the addChoice helpers beforehand, since the filling goes
// through the member pointers. gradeAndExamChosen is the check to make before a report is
// computed.
ReportWindow::ReportWindow(const QString& formName, const QString& caption, QWidget* parent)
    : MdiChild(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
}

bool ReportWindow::Load()
{
    // Set as the last step inside the guard, so it stays false when filling the choices throws.
    bool loaded = false;
    GuardDb(QStringLiteral("打开") + windowTitle(), [&] {
        fillAll();
        FillMdiClient(this);
        loaded = true;
    });
    return loaded;
}

void ReportWindow::Activate()
{
    GuardDb(QString(), [this] { fillAll(); });
}

void ReportWindow::fillAll()
{
    // The pointers stay null in a window that has not created these boxes.
    if (m_grade)
        SetChoices(m_grade, Reports::GradeNames(CurrentDb()));
    // -1 selects the last name when the earlier choice is gone or there was none.
    if (m_exam)
        SetChoices(m_exam, Reports::ExamsInOrder(CurrentDb()), -1);
    fillChoices();
}

QComboBox* ReportWindow::addChoice(QBoxLayout* row, const QString& name, const QString& label)
{
    row->addWidget(NamedLabel(QStringLiteral("lbl") + name, label, this));
    QComboBox* box = ReportChoice(QStringLiteral("cbo") + name, this);
    row->addWidget(box);
    return box;
}

QComboBox* ReportWindow::addChoice(QGridLayout* grid, int row, int column, const QString& name, const QString& label)
{
    // A choice takes two columns, the label in `column` and the box in `column + 1`, so
    // neighbouring choices start at 0, 2 and so on.
    grid->addWidget(NamedLabel(QStringLiteral("lbl") + name, label, this), row, column);
    QComboBox* box = ReportChoice(QStringLiteral("cbo") + name, this);
    grid->addWidget(box, row, column + 1);
    return box;
}

void ReportWindow::addGradeAndExam(QBoxLayout* row)
{
    m_grade = addChoice(row, QStringLiteral("Year"), QStringLiteral("年级"));
    m_exam = addChoice(row, QStringLiteral("Exam"), QStringLiteral("考试"));
}

void ReportWindow::addExportAndPrint(QBoxLayout* row)
{
    row->addStretch(1);
    m_export = ReportButton(QStringLiteral("btnExport"), QStringLiteral("导出"), this);
    m_print = ReportButton(QStringLiteral("btnPrint"), QStringLiteral("打印"), this);
    // Both stay disabled until the subclass has made a table and enables them.
    m_export->setEnabled(false);
    m_print->setEnabled(false);
    row->addWidget(m_export);
    row->addWidget(m_print);
}

bool ReportWindow::gradeAndExamChosen() const
{
    // A box without entries has an empty text and counts as not chosen.
    if (m_grade && m_exam && !m_grade->currentText().isEmpty() && !m_exam->currentText().isEmpty())
        return true;
    ShowMessage(QStringLiteral("请您先选择年级和考试。"), MessageStyle::Information);
    return false;
}
