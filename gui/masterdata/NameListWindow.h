// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/NameListService.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/RequiredFields.h"

#include <QString>

class ExamDatePanel;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class SubjectMarksPanel;
class RecordToolbar;

// The four name-list windows (frmClass, frmSubject, frmYear, frmExamInfo): one design, which
// shows every row of its table as an entry of the list view "lvw" and adds, renames and
// deletes names through the record toolbar "usrBar1". They differ only in the values of one
// row of the table in NameListWindow.cpp. Below the list, the subject window shows what the
// clicked subject is marked out of, and the exam window the day the clicked exam was held.
class NameListWindow : public MdiChild
{
    Q_OBJECT
public:
    // The values that make one of the four windows; the table, its columns and the rules of
    // the list are the service's (NameListService::definition).
    struct Kind
    {
        QString formName; // object name of the window, "frmClass"
        QString caption;
        NameListService::List list;
        QString nameBox; // object name of the name box
        QString hint; // the empty name box's placeholder
        QString label; // caption of Label1
    };
    // The four windows' values; formName() of each is a name the main window opens.
    static const QList<Kind>& kinds();
    // The window for frmClass, frmSubject, frmYear or frmExamInfo; nullptr for another name.
    static NameListWindow* create(const QString& formName, QWidget* parent = nullptr);

    explicit NameListWindow(const Kind& kind, QWidget* parent = nullptr);

    bool Load() override;
    // Refills the list from the table. Throws DbError when the table cannot be read.
    void ListViewLoadData();
    // The ID of the entry last clicked, as text; empty before any click.
    QString selectedRecordId() const;
    const RequiredFields& requiredFields() const { return m_required; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onItemClicked(QListWidgetItem* item);
    // The panel below the list, for the entry with this ID (0: none).
    void showInPanel(qint64 id);
    void onAddNew();
    void onDelData();
    void onSave();
    void reload();
    // Inserts (adding) or renames (editing); whether the toolbar goes back to browsing.
    bool saveName(int state);
    // Shows a refusal; one about the name puts the focus into the name box.
    void showRefusal(const ServiceResult& refusal);
    // The text of the entry with that ID, or the name box's text when the list lacks it.
    QString entryText(const QString& id) const;

    Kind m_kind;
    RequiredFields m_required { this };
    QString m_selectedId;
    QLabel* m_label;
    QLineEdit* m_nameBox;
    RecordToolbar* m_bar;
    QListWidget* m_list;
    SubjectMarksPanel* m_marks = nullptr; // pnlSubjectMarks, in the subject window
    ExamDatePanel* m_date = nullptr; // pnlExamDate, in the exam window
};
