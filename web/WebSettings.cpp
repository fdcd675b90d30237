// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/WebSettings.h"

#include <QFileInfo>
#include <QSettings>

// Turns the command line and the settings file into one WebSettings, or into a sentence that says
// what is wrong. FromArguments reads the arguments first, then opens the file and fills from it
// what the arguments left empty. Faults in the arguments, the database or the listening address
// end the reading at once; later ones are noted, the first kept, and reading goes on with
// defaults. A caller therefore has to look at `help` and `problem` before it uses the result.
// ParseListenAddress writes its two results only when the whole text is valid.
bool ParseListenAddress(const QString& text, QHostAddress* address, quint16* port)
{
    // The last colon, since an IPv6 address has colons of its own. A position of 0 means the host
    // is empty, which is refused like a missing port.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    QString host = text.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    else if (host.contains(u':'))
        return false; // an IPv6 address is written in brackets
    bool ok = false;
    const uint number = text.mid(colon + 1).toUInt(&ok);
    const QHostAddress parsed(host);
    // toUInt fails on an empty or non-numeric port. The range is tested before the cast to
    // quint16, which would otherwise turn 65536 into 0.
    if (!ok || number > 65535 || parsed.isNull())
        return false;
    *address = parsed;
    *port = quint16(number);
    return true;
}

namespace {

// A whole number from the settings within [low, high]; `problem` says which key is wrong.
qint64 number(const QSettings& s, const char* key, qint64 low, qint64 high, qint64 fallback, QString* problem)
{
    const QVariant v = s.value(QLatin1String(key));
    // A missing key is no mistake: the default applies and `problem` stays as it was.
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < low || n > high) {
        // Only the first problem is kept. The fallback is still returned, so the caller can go on
        // without a number outside its range.
        if (problem->isEmpty())
            *problem = QStringLiteral("设置 %1 应是 %2 到 %3 之间的整数。").arg(QLatin1String(key)).arg(low).arg(high);
        return fallback;
    }
    return n;
}

} // namespace

QString WebSettings::Usage()
{
    return QStringLiteral("用法：veltrane-web --database 数据库 [--listen 地址:端口] [--settings 设置文件]\n"
                          "  --database  数据库文件的路径，或服务器的连接（service=名称 或 postgresql://…）\n"
                          "  --listen    监听的地址和端口，默认 127.0.0.1:8080（由 nginx 等反向代理转发 HTTPS）\n"
                          "  --settings  设置文件，默认 %1（[web] 一节，见 docs/server.md）\n")
        .arg(QLatin1String(DefaultFile));
}

// The result is complete only when `problem` is empty and `help` is false; the early returns leave
// the remaining fields at their defaults.
WebSettings WebSettings::FromArguments(const QStringList& arguments, QString* problem, bool* help)
{
    WebSettings w;
    problem->clear();
    *help = false;
    QString database;
    QString listen;
    QString file;
    bool fileGiven = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            *help = true;
            return w;
        }
        // Points at the variable that takes this option's value, so the test for a missing value
        // is written once for the three options.
        QString* target = a == QLatin1String("--database") ? &database
            : a == QLatin1String("--listen")               ? &listen
            : a == QLatin1String("--settings")             ? &file
                                                           : nullptr;
        if (!target) {
            *problem = QStringLiteral("不认识的参数：%1").arg(a);
            return w;
        }
        // "--database --listen" is reported as a missing value and does not take "--listen" for
        // the name of a database.
        if (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))) {
            *problem = QStringLiteral("%1 后面缺少值。").arg(a);
            return w;
        }
        *target = arguments[++i];
        fileGiven = fileGiven || target == &file;
    }
    if (!fileGiven)
        file = QLatin1String(DefaultFile);
    // Only a file named by the user has to be readable. Without the default file QSettings finds
    // no keys, and the arguments and defaults must do.
    if (fileGiven && !QFileInfo(file).isReadable()) {
        *problem = QStringLiteral("无法读取设置文件 %1。").arg(file);
        return w;
    }
    QSettings s(file, QSettings::IniFormat);
    s.beginGroup(QStringLiteral("web"));
    // The file is asked only for what the command line left empty; that is how the command line
    // wins.
    if (database.isEmpty())
        database = s.value(QStringLiteral("database")).toString();
    if (listen.isEmpty())
        listen = s.value(QStringLiteral("listen"), QStringLiteral("127.0.0.1:8080")).toString();
    w.database = DatabaseLocation::fromText(database);
    if (w.database.isEmpty()) {
        *problem = QStringLiteral("没有给出数据库（--database，或设置文件中的 database）。");
        return w;
    }
    if (!w.database.problem().isEmpty()) {
        *problem = w.database.problem();
        return w;
    }
    if (!ParseListenAddress(listen.trimmed(), &w.server.address, &w.server.port)) {
        *problem = QStringLiteral("监听地址“%1”不对，应写成 地址:端口，例如 127.0.0.1:8080。").arg(listen);
        return w;
    }
    // Each field is passed as its own fallback, so the defaults stand in one place, the option
    // structs.
    w.server.workers = int(number(s, "workers", 1, 64, w.server.workers, problem));
    w.server.ioThreads = int(number(s, "io_threads", 1, 16, w.server.ioThreads, problem));
    w.server.maxConnections = int(number(s, "max_connections", 10, 100000, w.server.maxConnections, problem));
    w.server.maxPerAddress = int(number(s, "max_per_address", 1, 10000, w.server.maxPerAddress, problem));
    w.server.readTimeout
        = std::chrono::seconds(number(s, "read_timeout", 2, 300, w.server.readTimeout.count(), problem));
    w.idleMinutes = number(s, "idle_minutes", 5, 240, w.idleMinutes, problem);
    w.hashesAtOnce = int(number(s, "hashes_at_once", 1, 16, w.hashesAtOnce, problem));
    // The service's own TLS: both files, or neither (a reverse proxy does TLS).
    w.server.certificateFile = s.value(QStringLiteral("tls_certificate")).toString().trimmed();
    w.server.keyFile = s.value(QStringLiteral("tls_key")).toString().trimmed();
    // Comparing the two tests for emptiness is true when exactly one of the files is given.
    if (w.server.certificateFile.isEmpty() != w.server.keyFile.isEmpty() && problem->isEmpty())
        *problem = QStringLiteral("tls_certificate 和 tls_key 要一起设置。");
    for (const QString& f : { w.server.certificateFile, w.server.keyFile }) {
        if (!f.isEmpty() && !QFileInfo(f).isReadable() && problem->isEmpty())
            *problem = QStringLiteral("无法读取 %1。").arg(f);
    }
    const QVariant proxies = s.value(QStringLiteral("trusted_proxies"));
    if (proxies.isValid()) {
        // The key replaces the default proxies and does not add to them: present but empty, it
        // leaves no proxy trusted.
        w.server.trust.proxies.clear();
        // QSettings reads "a,b" as a list already, and "a" as a text.
        QStringList list;
        for (const QString& part : proxies.toStringList())
            list << part.split(u',', Qt::SkipEmptyParts);
        for (const QString& p : std::as_const(list)) {
            const QHostAddress a(p.trimmed());
            if (a.isNull()) {
                // A bad entry is reported and skipped while the rest are still read; an address
                // listed twice is kept once.
                if (problem->isEmpty())
                    *problem = QStringLiteral("trusted_proxies 中“%1”不是地址。").arg(p.trimmed());
                continue;
            }
            if (!w.server.trust.proxies.contains(a))
                w.server.trust.proxies << a;
        }
    }
    return w;
}
