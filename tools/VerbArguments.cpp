// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/VerbArguments.h"

#include <cmath>

// Sorts a verb's arguments into positionals, switches and options with values in one pass that
// stops at the first mistake; number() then reads a value within bounds. What was collected before
// a mistake stays, so callers check ok() first.
VerbArguments::VerbArguments(const QStringList& args, const QStringList& valueOptions, const QStringList& switches)
{
    bool onlyPositional = false;
    for (qsizetype i = 0; i < args.size() && m_error.isEmpty(); ++i) {
        const QString& a = args[i];
        if (onlyPositional || !a.startsWith(QLatin1String("-")) || a == QLatin1String("-")) {
            m_positional << a;
            continue;
        }
        if (a == QLatin1String("--")) {
            onlyPositional = true; // a path that begins with "-" follows
            continue;
        }
        const qsizetype eq = a.indexOf(QLatin1Char('='));
        // For "--out=a=b" the first "=" splits: the name is "out" and the value "a=b".
        const QString name = eq < 0 ? a.mid(2) : a.mid(2, eq - 2);
        if (a.startsWith(QLatin1String("--")) && eq < 0 && switches.contains(name)) {
            if (!m_switches.contains(name))
                m_switches << name;
        } else if (!a.startsWith(QLatin1String("--")) || !valueOptions.contains(name)) {
            m_error = QStringLiteral("不认识的选项: %1").arg(a);
        } else if (m_values.contains(name)) {
            m_error = QStringLiteral("选项 --%1 只能给一次").arg(name);
        } else if (eq >= 0) {
            m_values.insert(name, a.mid(eq + 1));
        } else if (i + 1 < args.size()) {
            // Takes the next argument whatever it looks like, so "--low -5" gives "-5"; the
            // increment keeps the loop from reading it again as an argument.
            m_values.insert(name, args[++i]);
        } else {
            m_error = QStringLiteral("选项 --%1 后面缺少值").arg(name);
        }
    }
}

std::optional<double> VerbArguments::number(const QString& option, double lowest, double highest, double fallback,
                                            QString* error, bool wholeOnly) const
{
    if (!has(option))
        return fallback;
    bool ok = false;
    const double n = value(option).trimmed().toDouble(&ok);
    // A NaN fails the comparisons and is refused; with wholeOnly, 3.0 passes and 3.5 does not.
    if (ok && n >= lowest && n <= highest && (!wholeOnly || n == std::trunc(n)))
        return n;
    *error = QStringLiteral("--%1 需要 %2 到 %3 之间的%4（给的是“%5”）。")
                 .arg(option, QString::number(lowest), QString::number(highest),
                      wholeOnly ? QStringLiteral("整数") : QStringLiteral("数"), value(option));
    return std::nullopt;
}
