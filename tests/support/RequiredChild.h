// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The child of `parent` with this object name, for a test that cannot go on without it: when
// there is none (a control renamed or gone), the test stops and says what is missing instead of
// crashing on a null pointer somewhere later.
template <class T> T* RequiredChild(const QObject* parent, const QString& name)
{
    T* child = parent ? parent->findChild<T*>(name) : nullptr;
    if (!child)
        qFatal("%s has no %s named %s", parent ? qPrintable(parent->objectName()) : "(no window)",
               T::staticMetaObject.className(), qPrintable(name));
    return child;
}
