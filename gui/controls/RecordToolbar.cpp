// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/RecordToolbar.h"

#include "core/app/Permissions.h"
#include "gui/controls/MdiChild.h"
#include "gui/controls/MdiWindows.h"
#include "gui/controls/Messages.h"
#include "gui/controls/Twips.h"
#include "gui/controls/WindowGuards.h"

#include <QPushButton>

namespace {

// Builds a fixed row of six record buttons and turns each click into a signal to the host. A click
// handler raises its signal through GuardDb and stops when that reports a failure; otherwise it
// goes on to change the state or the enabled buttons, or to close the window. Save also waits for
// the host's verdict, given through SaveStatic, and delete first needs a permission.
struct BarButton
{
    const char* name;
    const char* caption;
    int left; // twips
};

// Left to right at an 840-twip pitch, each 735 x 300 twips.
const BarButton kButtons[] = {
    { "IsBAddNew", "新增", 0 },  { "IsBEdit", "编辑", 840 },    { "IsBDelData", "删除", 1680 },
    { "IsBSave", "保存", 2520 }, { "IsBCancel", "取消", 3360 }, { "IsBClose", "关闭", 4200 },
};
constexpr int kButtonWidth = 735;
constexpr int kButtonHeight = 300;
// The bar hugs its buttons: as high as they are and 5 twips more.
constexpr int kBarHeight = 305;

} // namespace

class RecordToolbar::Private
{
public:
    RecordToolbar* q;
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* del = nullptr;
    QPushButton* save = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* close = nullptr;
    int state = 0;
    // The last verdict from SaveStatic; it stays until the host gives another.
    bool saveResult = false;
    // Set by AddNewEnable; nothing in this class clears it.
    bool addLocked = false;

    // Raises one event. A database failure inside the host's handler is shown and stops the
    // click there, so the toolbar keeps the state the host failed in.
    bool raise(void (RecordToolbar::*signal)())
    {
        return GuardDb(QString(), [&] { (q->*signal)(); });
    }

    // Returns to state 0. Save is the one button switched off here, and the add button comes on
    // again even after AddNewEnable.
    void browse()
    {
        add->setEnabled(true);
        edit->setEnabled(true);
        del->setEnabled(true);
        save->setEnabled(false);
        cancel->setEnabled(true);
        state = 0;
    }

    // Enters state 1 or 2. The cancel button is not touched, because browse() leaves it on too.
    void beginChange(int newState)
    {
        state = newState;
        add->setEnabled(false);
        edit->setEnabled(false);
        del->setEnabled(false);
        save->setEnabled(true);
    }

    void onAdd()
    {
        if (!raise(&RecordToolbar::AddNew))
            return;
        // A locked toolbar still raises AddNew but does not enter state 1: the state and the edit,
        // delete and save buttons stay as they were, and just the add button goes grey.
        if (addLocked) {
            add->setEnabled(false);
            return;
        }
        beginChange(1);
    }

    void onCancel()
    {
        if (!raise(&RecordToolbar::Cancel))
            return;
        browse();
    }

    void onDelete()
    {
        // Checked before the event, so without the permission the host never hears of the click.
        if (!CheckPermission(Gate::ToolbarDelete))
            return;
        if (!raise(&RecordToolbar::DelData))
            return;
        save->setEnabled(false);
    }

    void onEdit()
    {
        if (!raise(&RecordToolbar::Edit))
            return;
        beginChange(2);
    }

    void onSave()
    {
        if (!raise(&RecordToolbar::Save))
            return;
        // The host must have called SaveStatic by now, inside its handler; a queued connection
        // would answer too late. After a refused save the state and buttons stay, so the user can
        // correct the record and save again.
        if (saveResult)
            browse();
    }

    void onClose()
    {
        if (!raise(&RecordToolbar::CloseForm))
            return;
        // A child of the main window closes its frame; any other host closes itself.
        for (QWidget* w = q->parentWidget(); w; w = w->parentWidget()) {
            if (auto* child = qobject_cast<MdiChild*>(w)) {
                child->CloseWindow();
                return;
            }
        }
        q->window()->close();
    }
};

RecordToolbar::RecordToolbar(QWidget* parent)
    : QWidget(parent)
    , d(new Private { this })
{
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    // The slots follow the order of kButtons, because one index picks both the table row and the
    // member to fill. A new button needs its place in both arrays and a higher loop bound.
    QPushButton** made[] = { &d->add, &d->edit, &d->del, &d->save, &d->cancel, &d->close };
    for (int i = 0; i < 6; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(kButtons[i].caption), this);
        b->setObjectName(QLatin1String(kButtons[i].name));
        b->setFont(font);
        // Inside a dialog, Enter could otherwise press one of these buttons.
        b->setAutoDefault(false);
        PlaceTwips(b, kButtons[i].left, 0, kButtonWidth, kButtonHeight);
        *made[i] = b;
    }
    // The other buttons start enabled, which matches state 0.
    d->save->setEnabled(false);
    connect(d->add, &QPushButton::clicked, this, [this] { d->onAdd(); });
    connect(d->edit, &QPushButton::clicked, this, [this] { d->onEdit(); });
    connect(d->del, &QPushButton::clicked, this, [this] { d->onDelete(); });
    connect(d->save, &QPushButton::clicked, this, [this] { d->onSave(); });
    connect(d->cancel, &QPushButton::clicked, this, [this] { d->onCancel(); });
    connect(d->close, &QPushButton::clicked, this, [this] { d->onClose(); });

    // The toolbar hugs its buttons whatever size the host gives it: the close button's right
    // edge by its height plus 5 twips (4935 x 305).
    setFixedSize(sizeHint());
}

RecordToolbar::~RecordToolbar()
{
    // Private is not a QObject, so it is deleted by hand; the buttons are child widgets and go
    // with the toolbar.
    delete d;
}

bool RecordToolbar::DelInfo(const QString& text, const QString& detail)
{
    if (text.isEmpty())
        return true;
    QString question = QStringLiteral("您确定要删除 ") + text + QStringLiteral(" 的信息?");
    if (!detail.isEmpty())
        question += u'\n' + detail;
    const MessageAnswer answer = ShowMessage(question, MessageStyle::QuestionYesNo);
    return answer != MessageAnswer::No;
}

void RecordToolbar::SaveStatic(bool ok)
{
    d->saveResult = ok;
}

int RecordToolbar::CurrentSate() const
{
    return d->state;
}

void RecordToolbar::AddNewEnable()
{
    d->addLocked = true;
}

QPushButton* RecordToolbar::button(const QString& objectName) const
{
    // Gives null for a name that no button has.
    return findChild<QPushButton*>(objectName, Qt::FindDirectChildrenOnly);
}

QSize RecordToolbar::sizeHint() const
{
    const QWidget* close = d->close;
    // Reads the placed close button, so the constructor may call this only after its loop has run.
    return { close->x() + close->width(), TwipsToPixelsY(kBarHeight, this) };
}

void RecordToolbar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ApplyTitleBanner();
}
