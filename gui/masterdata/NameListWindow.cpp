// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/masterdata/NameListWindow.h"

#include "core/app/Permissions.h"
#include "core/base/Format.h"
#include "core/data/Database.h"
#include "core/services/FieldLimits.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/RecordToolbar.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"
#include "gui/masterdata/ExamDatePanel.h"
#include "gui/masterdata/SubjectMarksPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSet>
#include <QStyle>

namespace {

// Sizes of the design, in twips.
constexpr int kDesignWidth = 8235;
constexpr int kDesignHeight = 5355;
constexpr int kListLeft = 240;

// An entry's key is this prefix followed by the row's ID, so ID 12 is stored as "a12".
// ListViewLoadData builds the key, onItemClicked strips the prefix and entryText puts it back, so
// all three must agree on it.
const QString kKeyPrefix = QStringLiteral("a");

} // namespace

// Built on the first call and kept for the whole run, so create can pass a reference into it; the
// constructor copies the chosen row into m_kind.
const QList<NameListWindow::Kind>& NameListWindow::kinds()
{
    using List = NameListService::List;
    static const QList<Kind> all {
        { QStringLiteral("frmClass"), QStringLiteral("班级信息管理"), List::Class, QStringLiteral("txtClassName"),
          QStringLiteral("输入班级名称，如 一班"), QStringLiteral("班级名称") },
        { QStringLiteral("frmSubject"), QStringLiteral("科目信息管理"), List::Subject, QStringLiteral("txtClassName"),
          QStringLiteral("输入科目名称，如 语文"), QStringLiteral("科目名称") },
        { QStringLiteral("frmYear"), QStringLiteral("年级信息管理"), List::Year, QStringLiteral("txtYearName"),
          QStringLiteral("输入年级名称，如 初一"), QStringLiteral("年级名称") },
        { QStringLiteral("frmExamInfo"), QStringLiteral("考试信息"), List::ExamInfo, QStringLiteral("txtExamInfoName"),
          QStringLiteral("输入考试名称，如 2024学年上学期期中考试"), QStringLiteral("考试名称") },
    };
    return all;
}

// Compares the name exactly and case-sensitively. The window returned has an empty list until Load
// has run.
NameListWindow* NameListWindow::create(const QString& formName, QWidget* parent)
{
    for (const Kind& k : kinds())
        if (k.formName == formName)
            return new NameListWindow(k, parent);
    return nullptr;
}

NameListWindow::NameListWindow(const Kind& kind, QWidget* parent)
    : MdiChild(parent)
    , m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);

    m_label = new QLabel(kind.label, this);
    m_label->setObjectName(QStringLiteral("Label1"));
    PlaceTwips(m_label, 120, 120);
    m_label->adjustSize();

    m_nameBox = new QLineEdit(this);
    m_nameBox->setPlaceholderText(kind.hint);
    m_nameBox->setObjectName(kind.nameBox);
    // onSave asks m_required before it writes, which is how an empty name is stopped without a
    // call to the service.
    m_required.add(m_nameBox);
    m_nameBox->setMaxLength(FieldLimits::Name);
    PlaceTwips(m_nameBox, 1200, 120, 1815, 270);

    m_bar = new RecordToolbar(this);
    m_bar->setObjectName(QStringLiteral("usrBar1"));
    PlaceTwips(m_bar, 3120, 120);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lvw"));
    // Entries carry only a small icon and a text: a list of small icons shows them fully.
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setIconSize(QSize(16, 16));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    PlaceTwips(m_list, kListLeft, 960, 7735, 3395);

    // At most one panel is made. In the class and grade windows both pointers stay null, so each
    // use of them tests first.
    if (kind.list == NameListService::List::Subject)
        m_marks = new SubjectMarksPanel(this);
    if (kind.list == NameListService::List::ExamInfo)
        m_date = new ExamDatePanel(this);

    // The design's tab order: name box, toolbar, list.
    setTabOrder(m_nameBox, m_bar);
    setTabOrder(m_bar, m_list);

    // Only a mouse click reports here: moving through the list with the arrow keys changes neither
    // the name box nor m_selectedId.
    connect(m_list, &QListWidget::itemClicked, this, &NameListWindow::onItemClicked);
    connect(m_bar, &RecordToolbar::AddNew, this, &NameListWindow::onAddNew);
    connect(m_bar, &RecordToolbar::DelData, this, &NameListWindow::onDelData);
    connect(m_bar, &RecordToolbar::Save, this, &NameListWindow::onSave);

    // resizeEvent works on m_list and m_bar, so the window is sized after both exist.
    ResizeTwips(this, kDesignWidth, kDesignHeight);
}

// Returns false when the permission is refused or the list cannot be read. The permission comes
// first, so a refused user causes no database read.
bool NameListWindow::Load()
{
    if (!CheckPermission(Gate::RecordWindows))
        return false;
    FillMdiClient(this);
    // A list that cannot be read leaves nothing to maintain: the window does not open.
    return GuardDb(QStringLiteral("读取") + m_kind.label, [this] { ListViewLoadData(); });
}

void NameListWindow::ListViewLoadData()
{
    // Deletes the old entries but leaves m_selectedId alone, so the ID clicked before a refill is
    // still known after it.
    m_list->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    const RecordSetPtr rs = NameListService::all(CurrentDb(), m_kind.list);
    const int idColumn = rs->FieldIndex(QStringLiteral("ID"));
    // The name column differs from list to list, so its position comes from the service's
    // definition, looked up once before the loop.
    const int nameColumn = rs->FieldIndex(NameListService::definition(m_kind.list).nameColumn);
    QSet<QString> keys;
    while (!rs->atEOF() && !rs->atBOF()) {
        const QVariant id = rs->Fields(idColumn);
        const QString key = kKeyPrefix + DefaultText(id);
        // A row that cannot be an entry (no key, or a key already listed) is left out.
        if (!id.isNull() && !keys.contains(key)) {
            keys.insert(key);
            // Passing m_list to the constructor both appends the entry and gives the list
            // ownership of it.
            auto* item = new QListWidgetItem(icon, DefaultText(rs->Fields(nameColumn)), m_list);
            item->setData(Qt::UserRole, key);
        }
        // Stands outside the condition so that a skipped row is passed too; otherwise the loop
        // would never leave it.
        rs->MoveNext();
    }
    rs->Close();
}

QString NameListWindow::selectedRecordId() const
{
    return m_selectedId;
}

// The guard's result is ignored here, unlike in Load: a window already open stays open when the
// refill fails.
void NameListWindow::reload()
{
    GuardDb(QStringLiteral("读取") + m_kind.label, [this] { ListViewLoadData(); });
}

void NameListWindow::resizeEvent(QResizeEvent* event)
{
    MdiChild::resizeEvent(event);
    // The list is fitted first because the panel takes its left edge, width and top from it. The
    // rule leaves 1000 twips less the toolbar's height below the list, and the panel starts 120
    // twips into that.
    FitBelowToolbar(m_list, this, m_bar, kListLeft);
    // The panel in the margin below the list.
    for (QWidget* panel : { static_cast<QWidget*>(m_marks), static_cast<QWidget*>(m_date) }) {
        if (panel)
            panel->setGeometry(m_list->x(), m_list->geometry().bottom() + TwipsToPixelsY(120, this), m_list->width(),
                               panel->sizeHint().height());
    }
}

void NameListWindow::showInPanel(qint64 id)
{
    GuardDb(QStringLiteral("读取") + m_kind.label, [&] {
        if (m_marks)
            m_marks->showSubject(id);
        if (m_date)
            m_date->showExam(id);
    });
}

void NameListWindow::onItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    m_nameBox->setText(item->text());
    QListWidgetItem* selected = m_list->currentItem() ? m_list->currentItem() : item;
    // "a12" becomes "12". The ID is kept as text, so that empty can mean that nothing was clicked
    // yet.
    m_selectedId = selected->data(Qt::UserRole).toString().remove(kKeyPrefix);
    showInPanel(selectedRecordId().toLongLong());
}

// m_selectedId keeps its old value, which does no harm: saveName does not read it when adding.
void NameListWindow::onAddNew()
{
    m_nameBox->clear();
}

void NameListWindow::showRefusal(const ServiceResult& refusal)
{
    ShowMessage(refusal.message(), MessageStyle::Information);
    if (!refusal.field().isEmpty())
        m_nameBox->setFocus();
}

QString NameListWindow::entryText(const QString& id) const
{
    // Compares whole keys, so ID 1 ("a1") does not match the entry "a12".
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == kKeyPrefix + id)
            return m_list->item(i)->text();
    return m_nameBox->text();
}

void NameListWindow::onDelData()
{
    // The entry last clicked is deleted, that one row: a file of an older program may hold
    // its name more than once.
    const QString id = selectedRecordId();
    if (id.isEmpty()) {
        ShowMessage(QStringLiteral("请先在列表中单击要删除的名称！"), MessageStyle::Information);
        return;
    }
    GuardDb(QStringLiteral("删除") + m_kind.label, [&] {
        // A name still in use is refused before the question, and again in the delete itself,
        // in case another computer gave it a student or a mark meanwhile.
        ServiceResult result = NameListService::checkRemove(CurrentDb(), m_kind.list, id.toLongLong());
        // The question is asked only when the check passed. If the user declines, result is still
        // ok, so nothing is deleted and no message follows.
        if (result.ok() && m_bar->DelInfo(QStringLiteral("名称:") + entryText(id))) {
            result = NameListService::remove(CurrentDb(), m_kind.list, id.toLongLong());
            if (result.ok())
                showInPanel(0);
        }
        if (!result.ok())
            showRefusal(result);
    });
    // Runs after a refusal or a declined question as well, so the list also picks up changes made
    // on other computers.
    reload();
}

void NameListWindow::onSave()
{
    const int state = m_bar->CurrentSate();
    if (!m_required.check()) {
        m_bar->SaveStatic(false);
        return;
    }
    // Stays false when a database error cuts saveName short, so the toolbar is not sent back to
    // browsing with the name unsaved.
    bool backToBrowsing = false;
    GuardDb(QStringLiteral("保存") + m_kind.label, [&] { backToBrowsing = saveName(state); });
    m_bar->SaveStatic(backToBrowsing);
    reload();
}

// State 2 renames the entry last clicked and state 1 adds a new name. In any other state nothing
// is written and the result is true.
bool NameListWindow::saveName(int state)
{
    const QString name = m_nameBox->text();
    if (state == 2) {
        const QString id = selectedRecordId();
        if (id.isEmpty()) {
            ShowMessage(QStringLiteral("请先在列表中单击要修改的名称！"), MessageStyle::Information);
            return false;
        }
        // A refused rename stays in editing, so that the name can be corrected.
        const ServiceResult result = NameListService::rename(CurrentDb(), m_kind.list, id.toLongLong(), name);
        if (!result.ok())
            showRefusal(result);
        return result.ok();
    }
    if (state == 1) {
        const ServiceResult result = NameListService::add(CurrentDb(), m_kind.list, name);
        if (!result.ok()) {
            showRefusal(result);
            // A duplicate still returns to browsing: a new attempt starts with 新增. A name
            // too long stays in adding, to be shortened.
            return result.refusal() == ServiceResult::Refusal::Duplicate;
        }
    }
    // Reached after a successful addition, or when the toolbar was neither adding nor editing.
    return true;
}
