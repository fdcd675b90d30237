// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/ReportTable.h"

#include <QList>
#include <QString>

class QComboBox;
class QPushButton;
class QTableView;
class QWidget;

// What the report windows share: their choices, grids and buttons, and the export and printing
// of their tables. Every outcome the user must know of comes as a message through ShowMessage.

// A choice that is not typed into (a grade, an exam, a subject), named for tests.
QComboBox* ReportChoice(const QString& name, QWidget* parent);
// Fills a choice with names, keeping the chosen one where it is still there; `fallback` is
// chosen otherwise (-1 for the last name).
void SetChoices(QComboBox* box, const QStringList& names, int fallback = 0);
QPushButton* ReportButton(const QString& name, const QString& text, QWidget* parent);
// A grid over a ReportTableModel, sorted by a click on a heading.
QTableView* ReportGrid(const QString& name, QWidget* parent);

// Asks where to save, suggesting `name` + ".xlsx", and writes the sheets there. False when the
// user cancelled or the file could not be written (the message says why).
bool ExportReport(QWidget* parent, const QList<Reports::ReportSheet>& sheets, const QString& name);
// Asks for a printer and prints the tables, landscape.
bool PrintReport(QWidget* parent, const QList<Reports::ReportTable>& tables);
