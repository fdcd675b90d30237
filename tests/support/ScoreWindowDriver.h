// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/DataGrid.h"
#include "gui/controls/LookupCombo.h"
#include "gui/controls/TextField.h"
#include "gui/scores/NoteBox.h"
#include "tests/support/RequiredChild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

// Drives a score window by the object names of its controls, as a user would use them.
class ScoreWindowDriver
{
public:
    explicit ScoreWindowDriver(QWidget* window)
        : m_w(window)
    {
    }

    template <class T = QWidget> T* child(const QString& name) const { return RequiredChild<T>(m_w, name); }
    bool has(const QString& name) const { return m_w->findChild<QWidget*>(name) != nullptr; }

    DataGrid* grid(const QString& name) const { return child<DataGrid>(name); }
    QString text(const QString& name) const
    {
        if (auto* l = m_w->findChild<QLabel*>(name))
            return l->text();
        if (auto* n = m_w->findChild<NoteBox*>(name))
            return n->Text();
        if (auto* c = m_w->findChild<LookupCombo*>(name))
            return c->Text();
        if (auto* t = m_w->findChild<TextField*>(name))
            return t->Text();
        if (auto* b = m_w->findChild<QAbstractButton*>(name))
            return b->text();
        qFatal("no text control %s", qPrintable(name));
        return {};
    }
    // What a combo box lists.
    QStringList entries(const QString& name) const
    {
        const QComboBox* box = child<LookupCombo>(name)->comboBox();
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    void type(const QString& name, const QString& value) const
    {
        if (auto* c = m_w->findChild<LookupCombo*>(name))
            c->setText(value);
        else
            child<TextField>(name)->setText(value);
    }
    void click(const QString& name) const { child<QAbstractButton>(name)->click(); }
    void tick(bool on) const { child<QCheckBox>(QStringLiteral("Check1"))->setChecked(on); }

    // Makes a row of the student grid current, as a click on it does.
    void pickRow(const QString& gridName, int row) const
    {
        DataGrid* g = grid(gridName);
        g->setCurrentIndex(g->model()->index(row, 1));
    }
    // The row of the student grid whose 学号 (column 3) is `number`; -1 when it lists none.
    int rowOfStudent(const QString& gridName, const QString& number) const
    {
        const RecordSetPtr rs = grid(gridName)->recordSet();
        for (int r = 0; rs && r < rs->RecordCount(); ++r)
            if (rs->textAt(r, 3) == number)
                return r;
        return -1;
    }
    // The first row of the student grid in this grade and class.
    int rowOfClass(const QString& gridName, const QString& grade, const QString& klass) const
    {
        const RecordSetPtr rs = grid(gridName)->recordSet();
        for (int r = 0; rs && r < rs->RecordCount(); ++r)
            if (rs->textAt(r, 0) == grade && rs->textAt(r, 1) == klass)
                return r;
        return -1;
    }
    int rows(const QString& gridName) const
    {
        const RecordSetPtr rs = grid(gridName)->recordSet();
        return rs ? rs->RecordCount() : -1;
    }

private:
    QWidget* m_w;
};
