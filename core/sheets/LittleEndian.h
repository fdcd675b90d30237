// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtEndian>

// Numbers as the binary formats store them, least significant byte first. The caller has
// checked that the bytes are there.
namespace LittleEndian {

inline quint16 u16(const char* p)
{
    return qFromLittleEndian<quint16>(p);
}

inline quint32 u32(const char* p)
{
    return qFromLittleEndian<quint32>(p);
}

inline quint64 u64(const char* p)
{
    return qFromLittleEndian<quint64>(p);
}

} // namespace LittleEndian
