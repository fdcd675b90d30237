// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QProcess>
#include <QString>

#include <unistd.h>

// A database file this user may read but not write while the object lives (a share mounted
// read-only, a copy from a CD). Root writes any file whatever its permissions; an immutable file
// stops root too. A test skips when locked() is false.
class Unwritable
{
public:
    explicit Unwritable(const QString& path)
        : m_path(path)
    {
        if (::geteuid() == 0) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+i"), m_path }) == 0;
            m_locked = m_immutable;
        } else {
            m_locked = QFile::setPermissions(m_path, QFile::ReadOwner);
        }
    }
    ~Unwritable()
    {
        if (m_immutable)
            QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-i"), m_path });
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    }
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;

    bool locked() const { return m_locked; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_locked = false;
};
