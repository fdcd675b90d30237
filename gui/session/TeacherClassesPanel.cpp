// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/session/TeacherClassesPanel.h"

#include "core/app/Permissions.h"
#include "core/data/Database.h"
#include "core/data/NameLists.h"
#include "core/services/TeacherService.h"
#include "core/services/UserService.h"
#include "gui/controls/Messages.h"
#include "gui/controls/WindowGuards.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Builds a combo that is not editable, so the user can pick only names from the filled list. The
// minimum of six characters keeps the box usable while it is still empty.
QComboBox* addCombo(QWidget* parent, const QString& name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setMinimumContentsLength(6);
    return c;
}

} // namespace

TeacherClassesPanel::TeacherClassesPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("任教班级和科目"), parent)
{
    setObjectName(QStringLiteral("fraTaught"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstTaught"));
    m_grade = addCombo(this, QStringLiteral("cboTaughtGrade"));
    m_class = addCombo(this, QStringLiteral("cboTaughtClass"));
    m_subject = addCombo(this, QStringLiteral("cboTaughtSubject"));
    m_add = new QPushButton(QStringLiteral("添加任教"), this);
    m_add->setObjectName(QStringLiteral("cmdAddTaught"));
    m_remove = new QPushButton(QStringLiteral("删除任教"), this);
    m_remove->setObjectName(QStringLiteral("cmdRemoveTaught"));
    auto* hint = new QLabel(QStringLiteral("任课教师在网页上只能录入这里列出的班级和科目的成绩。"), this);
    hint->setObjectName(QStringLiteral("lblTaughtHint"));
    hint->setWordWrap(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 1, 4);
    layout->addWidget(m_grade, 1, 0);
    layout->addWidget(m_class, 1, 1);
    layout->addWidget(m_subject, 1, 2);
    layout->addWidget(m_add, 1, 3);
    layout->addWidget(hint, 2, 0, 1, 3);
    layout->addWidget(m_remove, 2, 3);

    connect(m_add, &QPushButton::clicked, this, &TeacherClassesPanel::onAdd);
    connect(m_remove, &QPushButton::clicked, this, &TeacherClassesPanel::onRemove);
    // Starts in the "no teacher" state. This must come after the widgets are created, because
    // setUser() enables or disables them and clears the list. The three combos stay empty until
    // reloadChoices() is called.
    setUser(0, QString(), 0);
}

void TeacherClassesPanel::reloadChoices()
{
    GuardDb(QStringLiteral("读取班级和科目"), [this] {
        const auto fill = [](QComboBox* box, const QStringList& names) {
            // clear() drops the selection, so the chosen text is saved first and looked up again
            // by name, since its position may have changed.
            const QString kept = box->currentText();
            box->clear();
            box->addItems(names);
            // If the kept name is no longer in the list, this changes nothing and the first name,
            // selected when the items were added, stays current.
            box->setCurrentText(kept);
        };
        fill(m_grade, NameLists::names(CurrentDb(), NameLists::List::Year));
        fill(m_class, NameLists::names(CurrentDb(), NameLists::List::Class));
        fill(m_subject, NameLists::names(CurrentDb(), NameLists::List::Subject));
    });
}

// Every user who is not a teacher is stored as key 0, which the other methods test before touching
// the database. For example, key 7 with another level gives m_user = 0, a disabled row of controls
// and an empty list.
void TeacherClassesPanel::setUser(qint64 userKey, const QString& name, int level)
{
    const bool teacher = userKey != 0 && level == UserService::Teacher;
    m_user = teacher ? userKey : 0;
    setTitle(teacher ? QStringLiteral("%1 任教的班级和科目").arg(name)
                     : QStringLiteral("任教班级和科目（仅任课教师）"));
    for (QWidget* w : std::initializer_list<QWidget*> { m_grade, m_class, m_subject, m_add, m_remove })
        w->setEnabled(teacher);
    reload();
}

// Both containers are emptied before the check for a user, so the previous teacher's lines do not
// remain when someone else is shown.
void TeacherClassesPanel::reload()
{
    m_list->clear();
    m_rows.clear();
    if (!m_user)
        return;
    GuardDb(QStringLiteral("读取任教班级"), [this] {
        for (const TeacherService::Taught& t : TeacherService::taught(CurrentDb(), m_user)) {
            m_list->addItem(QStringLiteral("%1 %2　%3").arg(t.grade, t.klass, t.subject));
            // Appended in step with the list item, so that line n of m_list belongs to key
            // m_rows[n]; onRemove() relies on this. Sorting the widget would break it.
            m_rows << t.id;
        }
    });
}

void TeacherClassesPanel::onAdd()
{
    if (!m_user)
        return;
    GuardDb(QStringLiteral("添加任教班级"), [this] {
        const ServiceResult r = TeacherService::add(CurrentDb(), m_user, m_grade->currentText(), m_class->currentText(),
                                                    m_subject->currentText());
        if (!r.ok())
            ShowMessage(r.message(), MessageStyle::Information);
    });
    // Reads the list again even after a refusal, so it shows what is stored.
    reload();
}

void TeacherClassesPanel::onRemove()
{
    const int row = m_list->currentRow();
    // currentRow() is -1 when no line is current, as after a reload, which clears the list.
    if (!m_user || row < 0 || row >= m_rows.size())
        return;
    GuardDb(QStringLiteral("删除任教班级"), [&] {
        const ServiceResult r = TeacherService::remove(CurrentDb(), m_rows[row]);
        if (!r.ok())
            ShowMessage(r.message(), MessageStyle::Information);
    });
    reload();
}
