// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/sheets/PartSource.h"

#include <QByteArray>
#include <QHash>

#include <memory>

// The members of a zip archive held in memory. A member is unpacked piece by piece and at most
// SheetLimits::MaxUnpackedBytes of it, so a small archive that unpacks to gigabytes is refused
// part way instead of filling the memory or the time; a member whose checksum is wrong is
// reported as damaged.
class ZipArchive : public PartSource
{
public:
    ~ZipArchive() override;

    // Null, with `error` set, when `bytes` is not a readable zip archive. `file` is the name
    // the messages use.
    static std::unique_ptr<ZipArchive> open(QByteArray bytes, const QString& file, QString* error);

    bool contains(const QString& part) const override;
    bool read(const QString& part, const Sink& sink, QString* error) override;

    // The archive's bytes and minizip's position in them.
    struct Memory
    {
        QByteArray bytes;
        qint64 pos = 0;
    };

private:
    struct Entry
    {
        quint64 directoryPos = 0;
        quint64 fileNumber = 0;
        bool encrypted = false;
    };
    ZipArchive() = default;

    QString m_file;
    Memory m_memory;
    void* m_zip = nullptr;
    QHash<QString, Entry> m_entries; // by lower-case name
};
