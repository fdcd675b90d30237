// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/PartSource.h"

#include <QByteArray>
#include <QHash>

// A package whose parts are at hand in memory, by name: the tests and the fuzz target give an
// .xlsx reader its XML this way, without a zip archive around it.
class MemoryParts : public PartSource
{
public:
    // `chunk` > 0 hands each part over in pieces of that many bytes, as an archive does.
    explicit MemoryParts(const QHash<QString, QByteArray>& parts, qsizetype chunk = 0);

    bool contains(const QString& part) const override;
    bool read(const QString& part, const Sink& sink, QString* error) override;

private:
    QHash<QString, QByteArray> m_parts; // by lower-case name
    qsizetype m_chunk;
};
