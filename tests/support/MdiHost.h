// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/controls/ChildWindowHost.h"
#include "gui/controls/MdiChild.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <functional>

// Stands in for the main window in the window tests: children live in a QMdiArea, are loaded
// before they are shown (a refusing window is destroyed unseen), and Activate() runs whenever
// one becomes the active child. It is the children's host (ChildWindowHost): the windows they
// ask for are counted in asked(), and those made known with registerWindow() open as the main
// window opens them.
class MdiHost
{
public:
    MdiHost()
        : m_area(*this)
    {
        m_area.resize(1100, 760);
        QObject::connect(&m_area, &QMdiArea::subWindowActivated, &m_area, [](QMdiSubWindow* sub) {
            if (sub)
                if (auto* child = qobject_cast<MdiChild*>(sub->widget()))
                    child->Activate();
        });
        m_area.show();
        (void)QTest::qWaitForWindowExposed(&m_area);
    }

    // Loads and shows `child`; nullptr (and `child` destroyed) when it refuses.
    template <class W> W* open(W* child)
    {
        QMdiSubWindow* sub = m_area.addSubWindow(child);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (!child->Load()) {
            delete sub;
            return nullptr;
        }
        sub->show();
        m_area.setActiveSubWindow(sub);
        return child;
    }

    // The open child with this object name, or nullptr.
    MdiChild* find(const QString& name) const
    {
        for (QMdiSubWindow* sub : m_area.subWindowList())
            if (sub->widget() && sub->widget()->objectName() == name)
                return qobject_cast<MdiChild*>(sub->widget());
        return nullptr;
    }

    void activate(QWidget* child) { m_area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget())); }

    QMdiArea& area() { return m_area; }
    ChildWindowHost& host() { return m_area; }

    // The window a child may ask for by this name: brought to the front when open, else made by
    // `make` and opened.
    void registerWindow(const QString& name, std::function<MdiChild*()> make) { m_windows.insert(name, make); }
    // The names of the windows the children asked for, in order.
    const QStringList& asked() const { return m_asked; }

private:
    class Area : public QMdiArea, public ChildWindowHost
    {
    public:
        explicit Area(MdiHost& owner)
            : m_owner(owner)
        {
        }
        void showChild(const QString& name, const QVariant& item) override { m_owner.showChild(name, item); }

    private:
        MdiHost& m_owner;
    };

    void showChild(const QString& name, const QVariant& item)
    {
        m_asked << name;
        MdiChild* child = find(name);
        if (child)
            activate(child);
        else if (const auto make = m_windows.value(name))
            child = open(make());
        if (child && item.isValid())
            child->ShowItem(item);
    }

    Area m_area;
    QHash<QString, std::function<MdiChild*()>> m_windows;
    QStringList m_asked;
};
