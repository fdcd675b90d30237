// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The streams of a compound file, the container of .xls workbooks (and of encrypted .xlsx
// files, whose package it holds as "EncryptedPackage"). Only what the readers need: the names of
// the streams and their bytes. Every sector chain is checked against the file's size and its
// allocation table, so a damaged or hostile file gives an error, never a read out of bounds or
// an endless chain.
class CompoundFile
{
public:
    static bool hasSignature(const QByteArray& bytes);

    // Nothing, with `detail` set (in Chinese), when `bytes` is not a readable compound file.
    static std::optional<CompoundFile> parse(QByteArray bytes, QString* detail);

    QStringList streamNames() const;
    // Names compare without regard to case, as the format says.
    bool hasStream(const QString& name) const;
    // The bytes of the stream; nothing, with `detail` set, when its chain is damaged.
    std::optional<QByteArray> stream(const QString& name, QString* detail) const;

private:
    struct Entry
    {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        quint32 start = 0;
        quint64 size = 0;
    };

    CompoundFile() = default;
    // The sectors of the chain that starts at `start`, in order; nothing when it leaves the table
    // or is longer than `limit`, the count of sectors there are (so it loops).
    static std::optional<QList<quint32>> chain(const QList<quint32>& table, quint32 start, qsizetype limit);
    bool readChain(quint32 start, QByteArray* out) const;
    const char* sector(quint32 id) const;

    QByteArray m_bytes;
    int m_sectorSize = 512;
    quint32 m_sectorCount = 0;
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QList<Entry> m_entries;
    QByteArray m_miniStream;
};
