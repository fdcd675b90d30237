// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/SheetReader.h"

#include "core/sheets/SheetMessages.h"

#include <algorithm>

// Keeps the names and hidden flags of the sheets in two lists that addSheet extends together, so
// one index fits both. Reads by name become reads by index, which are checked before readAt. With
// no visible sheet, firstSheet gives 0.
int SheetReader::firstSheet() const
{
    const auto shown = std::find(m_hidden.begin(), m_hidden.end(), false);
    return shown == m_hidden.end() ? 0 : int(shown - m_hidden.begin());
}

void SheetReader::addSheet(const QString& name, bool hidden)
{
    m_names << name;
    m_hidden << hidden;
}

SheetReader::Result SheetReader::read(int index)
{
    if (index < 0 || index >= m_names.size())
        return { {}, SheetMessages::NoSuchSheet(QString::number(index + 1)) };
    return readAt(index);
}

SheetReader::Result SheetReader::read(const QString& name)
{
    // Matches the exact name, case included; among equal names the first wins.
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    if (found == m_names.end())
        return { {}, SheetMessages::NoSuchSheet(name) };
    return read(int(found - m_names.begin()));
}
