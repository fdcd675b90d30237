// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sheets/MemoryParts.h"

// Serves named parts from memory, matching names in any case because keys and lookups are both
// lowered.
MemoryParts::MemoryParts(const QHash<QString, QByteArray>& parts, qsizetype chunk)
    : m_chunk(chunk)
{
    for (auto it = parts.begin(); it != parts.end(); ++it)
        m_parts.insert(it.key().toLower(), it.value());
}

bool MemoryParts::contains(const QString& part) const
{
    return m_parts.contains(part.toLower());
}

bool MemoryParts::read(const QString& part, const Sink& sink, QString* error)
{
    error->clear();
    const auto it = m_parts.constFind(part.toLower());
    if (it == m_parts.constEnd()) {
        *error = QStringLiteral("缺少“%1”").arg(part);
        return false;
    }
    const QByteArray& bytes = *it;
    // A chunk of 0 or less passes the part in one piece. An empty part never calls the sink, yet
    // succeeds.
    const qsizetype step = m_chunk > 0 ? m_chunk : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype at = 0; at < bytes.size(); at += step) {
        // A sink that stops the reading leaves `error` empty, unlike a missing part.
        if (!sink(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at))))
            return false;
    }
    return true;
}
