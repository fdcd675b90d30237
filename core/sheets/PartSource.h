// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>

// The named parts of a package (the members of an .xlsx archive). Part names are compared
// without regard to case, as the package format says.
class PartSource
{
public:
    // Takes one piece of a part's bytes; returns false to stop reading.
    using Sink = std::function<bool(QByteArrayView)>;

    virtual ~PartSource() = default;
    virtual bool contains(const QString& part) const = 0;
    // Hands the part's bytes to `sink` piece by piece. False, with `error` set to a message for
    // the user, when the part is missing, damaged or too large; false with `error` left empty
    // when the sink stopped.
    virtual bool read(const QString& part, const Sink& sink, QString* error) = 0;
};
