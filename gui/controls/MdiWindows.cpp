// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/controls/MdiWindows.h"

#include "core/app/Banner.h"
#include "gui/controls/WindowStateStore.h"

#include <QApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

QMdiSubWindow* frameOf(QWidget* child)
{
    QMdiSubWindow* sub = nullptr;
    for (QWidget* w = child; w && !sub; w = w->parentWidget())
        sub = qobject_cast<QMdiSubWindow*>(w);
    return sub;
}

} // namespace

void RememberChildSize(QWidget* child);

namespace {

// Looks after the size of a child window's frame, whose child it is: the size FillMdiClient
// gave it, and the size it has when it closes.
class ChildSizeKeeper : public QObject
{
public:
    using QObject::QObject;

    static ChildSizeKeeper* of(const QMdiSubWindow* frame)
    {
        for (QObject* child : frame->children()) {
            if (auto* keeper = dynamic_cast<ChildSizeKeeper*>(child))
                return keeper;
        }
        return nullptr;
    }

    QSize given() const { return m_given; }
    void setGiven(const QSize& size) { m_given = size; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            RememberChildSize(static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    QSize m_given;
};

void addBanner(QWidget* w)
{
    const QString banner = AppBanner();
    const QString title = w->windowTitle();
    if (!title.contains(banner))
        w->setWindowTitle(title + QStringLiteral("-") + banner);
}

// A window the user sees as a window: menus, tooltips and other popups have no caption.
bool isCaptionedWindow(const QWidget* w)
{
    if (!w->isWindow())
        return false;
    switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

} // namespace

void ApplyTitleBanner()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        if (!isCaptionedWindow(w))
            continue;
        addBanner(w);
        const QList<QMdiArea*> areas = w->findChildren<QMdiArea*>();
        for (QMdiArea* area : areas) {
            const QList<QMdiSubWindow*> subs = area->subWindowList();
            for (QMdiSubWindow* sub : subs) {
                // The frame copies its caption from the window inside it.
                if (QWidget* inner = sub->widget())
                    addBanner(inner);
                addBanner(sub);
            }
        }
    }
}

void FillMdiClient(QWidget* child)
{
    QMdiSubWindow* sub = frameOf(child);
    if (sub && sub->mdiArea()) {
        if (sub->isMaximized() || sub->isMinimized())
            sub->showNormal();
        const QSize area = sub->mdiArea()->viewport()->size();
        // A size the user gave this window before, as far as the area holds it.
        const std::optional<QSize> kept = WindowStateStore::childSize(sub->widget()->objectName());
        sub->setGeometry(QRect(QPoint(0, 0), kept ? kept->boundedTo(area) : area));
        ChildSizeKeeper* keeper = ChildSizeKeeper::of(sub);
        if (!keeper) {
            keeper = new ChildSizeKeeper(sub);
            sub->installEventFilter(keeper);
        }
        keeper->setGiven(sub->size());
    }
    ApplyTitleBanner();
}

void RememberChildSize(QWidget* child)
{
    QMdiSubWindow* sub = frameOf(child);
    if (!sub || !sub->widget() || sub->isMaximized() || sub->isMinimized())
        return;
    const ChildSizeKeeper* keeper = ChildSizeKeeper::of(sub);
    // Only a size the user made: the one the window was given stays unremembered.
    if (keeper && keeper->given().isValid() && sub->size() != keeper->given())
        WindowStateStore::saveChildSize(sub->widget()->objectName(), sub->size());
}

void SetTopMost(QWidget* window, int flag)
{
    if (!window || (flag != -1 && flag != -2))
        return;
    const bool on = flag == -1;
    if (window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    // Changing a window's flags hides it; put it back where and as it was.
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}
