#include "tools/VerbArguments.h"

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
            m_values.insert(name, args[++i]);
        } else {
            m_error = QStringLiteral("选项 --%1 后面缺少值").arg(name);
        }
    }
}
