// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What a call of a service comes back with: done, or refused because it would break a rule,
// with a message ready to show. A refused call has changed nothing. Failures of the engine are
// no result: they are thrown as DbError.
class ServiceResult
{
public:
    enum class Refusal {
        None,
        Required, // an input that must be given is empty
        TooLong, // longer than the input may be
        TooShort, // a password shorter than a password must be
        NotANumber,
        InvalidLevel, // not one of the three user levels
        Duplicate, // the name or number belongs to another row
        LastSuperAdministrator,
        InUse, // students or marks still use the name
        UnknownName, // a class name that no row has
        RowGone, // the row is not in the database (deleted meanwhile)
        OutOfRange, // a mark above its full mark, lines out of order, a date out of the calendar
    };

    // Done; `key` is the row added or changed, `count` the rows that went with it.
    static ServiceResult done(qint64 key = 0, qint64 count = 0)
    {
        ServiceResult r;
        r.m_key = key;
        r.m_count = count;
        return r;
    }
    // `field` is the column the refusal is about (学号, UserName...), so that a window can put
    // the focus into the matching input; empty when it is about no one input.
    static ServiceResult refused(Refusal why, const QString& message, const QString& field = {})
    {
        ServiceResult r;
        r.m_refusal = why;
        r.m_message = message;
        r.m_field = field;
        return r;
    }

    bool ok() const { return m_refusal == Refusal::None; }
    Refusal refusal() const { return m_refusal; }
    const QString& message() const { return m_message; }
    const QString& field() const { return m_field; }
    qint64 key() const { return m_key; }
    qint64 count() const { return m_count; }

private:
    Refusal m_refusal = Refusal::None;
    QString m_message;
    QString m_field;
    qint64 m_key = 0;
    qint64 m_count = 0;
};
