#pragma once

#include "gui/controls/MdiChild.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// Stands in for the main window in the window tests: children live in a QMdiArea, are loaded
// before they are shown (a refusing window is destroyed unseen), and Activate() runs whenever
// one becomes the active child.
class MdiHost
{
public:
    MdiHost()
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

private:
    QMdiArea m_area;
};
