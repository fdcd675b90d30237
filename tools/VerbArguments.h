// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The arguments of one verb: positional ones, `--name VALUE` / `--name=VALUE` options and
// `--name` switches without a value, of which the verb names the ones it knows. Anything else
// is an error with a message for the user; nothing is guessed. ("--help" is answered before a
// verb runs.)
class VerbArguments
{
public:
    VerbArguments(const QStringList& args, const QStringList& valueOptions, const QStringList& switches = {});

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

    const QStringList& positional() const { return m_positional; }
    bool has(const QString& option) const { return m_values.contains(option); }
    bool isSet(const QString& flag) const { return m_switches.contains(flag); }
    QString value(const QString& option) const { return m_values.value(option); }
    // The number an option gives, `fallback` when it is not given; nothing when it is no number or
    // lies outside lowest…highest (with `wholeOnly`, also when it has a fraction), with the message
    // for the user in `error`.
    std::optional<double> number(const QString& option, double lowest, double highest, double fallback, QString* error,
                                 bool wholeOnly = false) const;

private:
    QStringList m_positional;
    QHash<QString, QString> m_values;
    QStringList m_switches;
    QString m_error;
};
