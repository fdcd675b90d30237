// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/db/DatabaseLocation.h"

#include "core/base/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Sorts a typed or stored text into no location, a libpq server connection or an absolute file
// path, and answers later questions about it. fromText() tests the forms in a fixed order: empty,
// key=value settings, URI, then path. Only the kind, one text and a problem message are kept, so
// namesUser() and backupBase() parse that text again each time. For a refused server text the kept
// text is a note in its place, so problem() has to be looked at before the text is used to
// connect.
bool isUri(const QString& text)
{
    return text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"));
}

// The keywords and values of a libpq connection string ("service=school sslmode='verify-full'"),
// as libpq reads them: values in single quotes may hold spaces, a backslash escapes.
QList<QPair<QString, QString>> connectionSettings(const QString& text)
{
    // A list and not a map: order and repeated keys survive, and each caller decides which one
    // counts.
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    const auto skipSpace = [&] {
        while (i < text.size() && text[i].isSpace())
            ++i;
    };
    // Every round uses up at least one character, a key's or the "=", so the loop ends on
    // malformed text too.
    for (;;) {
        skipSpace();
        if (i >= text.size())
            break;
        QString key;
        while (i < text.size() && text[i] != QLatin1Char('=') && !text[i].isSpace())
            key += text[i++];
        skipSpace();
        // Blanks may stand on both sides of "=", so "host = db" gives host the value db. For the
        // same reason "host= dbname=x" gives host the value "dbname=x".
        if (i < text.size() && text[i] == QLatin1Char('='))
            ++i;
        skipSpace();
        QString value;
        if (i < text.size() && text[i] == QLatin1Char('\'')) {
            for (++i; i < text.size() && text[i] != QLatin1Char('\''); ++i) {
                // The backslash is dropped and the next character taken as it is, so a quote
                // written \' does not end the value. A backslash that ends the text stands for
                // itself.
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                value += text[i];
            }
            // Steps over the closing quote. Where the quote is missing, i ends one past the size,
            // which is why the tests here compare with < and >= and not for equality.
            ++i;
        } else {
            while (i < text.size() && !text[i].isSpace()) {
                if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
                    ++i;
                value += text[i++];
            }
        }
        out.append({ key, value });
    }
    return out;
}

// The settings libpq takes in a connection string (PostgreSQL 15's list).
bool isConnectionKeyword(const QString& key)
{
    // Built once, at the first call. The lookup is exact, so "Host" is not a keyword.
    static const QSet<QString> keywords {
        QStringLiteral("host"),
        QStringLiteral("hostaddr"),
        QStringLiteral("port"),
        QStringLiteral("dbname"),
        QStringLiteral("user"),
        QStringLiteral("password"),
        QStringLiteral("passfile"),
        QStringLiteral("channel_binding"),
        QStringLiteral("connect_timeout"),
        QStringLiteral("client_encoding"),
        QStringLiteral("options"),
        QStringLiteral("application_name"),
        QStringLiteral("fallback_application_name"),
        QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"),
        QStringLiteral("keepalives_interval"),
        QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"),
        QStringLiteral("replication"),
        QStringLiteral("gssencmode"),
        QStringLiteral("sslmode"),
        QStringLiteral("requiressl"),
        QStringLiteral("sslcompression"),
        QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),
        QStringLiteral("sslpassword"),
        QStringLiteral("sslrootcert"),
        QStringLiteral("sslcrl"),
        QStringLiteral("sslcrldir"),
        QStringLiteral("sslsni"),
        QStringLiteral("requirepeer"),
        QStringLiteral("ssl_min_protocol_version"),
        QStringLiteral("ssl_max_protocol_version"),
        QStringLiteral("krbsrvname"),
        QStringLiteral("gsslib"),
        QStringLiteral("service"),
        QStringLiteral("target_session_attrs"),
    };
    return keywords.contains(key);
}

// A text in libpq's key=value form: its first word is a setting's name and "=".
bool looksLikeSettings(const QString& text)
{
    // Only letters and underscores may stand before the "=", so "a=b.mdb" has the form, while
    // "./a=b.mdb" and "2024=x.mdb" do not and are taken as paths.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z_]+\\s*="));
    return form.match(text).hasMatch();
}

// The settings whose value is itself a password. passfile is not one: it only names the file that
// holds it.
bool isSecret(const QString& key)
{
    return key == QLatin1String("password") || key == QLatin1String("sslpassword");
}

// In the key=value form the key alone decides: "password=" with nothing after it counts too.
bool carriesPassword(const QString& text)
{
    if (!isUri(text)) {
        for (const auto& [key, value] : connectionSettings(text)) {
            if (isSecret(key))
                return true;
        }
        return false;
    }
    // postgresql://[user[:password]@][host][:port][,...][/dbname][?key=value&...]
    const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
    // The login and host part ends at the first "/" or "?", so an "@" or ":" further on is not
    // mistaken for a login.
    qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[/?]")), start);
    end = end < 0 ? text.size() : end;
    const QString authority = text.mid(start, end - start);
    const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
    // A colon counts only before the "@": "ann:x@db" holds a password, while in "ann@db:5432" or
    // "db:5432" the colon starts the port.
    if (at >= 0 && authority.left(at).contains(QLatin1Char(':')))
        return true;
    const qsizetype question = text.indexOf(QLatin1Char('?'));
    if (question < 0)
        return false;
    const QUrlQuery query(text.mid(question + 1));
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("password"))
            return true;
    }
    return false;
}

// The name of the server's database, for file names: the service's or the URI's database.
QString databaseName(const QString& text)
{
    QString name;
    if (isUri(text)) {
        const qsizetype start = text.indexOf(QLatin1String("://")) + 3;
        const qsizetype slash = text.indexOf(QLatin1Char('/'), start);
        if (slash >= 0)
            name = QUrl::fromPercentEncoding(text.mid(slash + 1).section(QLatin1Char('?'), 0, 0).toUtf8());
    } else {
        for (const auto& [key, value] : connectionSettings(text)) {
            // dbname wins over service in either order: it overwrites a service found earlier, and
            // a service found later is passed over because the name is no longer empty.
            if ((key == QLatin1String("dbname") || (key == QLatin1String("service") && name.isEmpty())))
                name = value;
        }
    }
    // Letters and digits of every script stay, so a Chinese name is kept; a blank or a slash
    // becomes "_", which also keeps the name from reaching into another folder.
    name.replace(QRegularExpression(QStringLiteral("[^\\w.-]"), QRegularExpression::UseUnicodePropertiesOption),
                 QStringLiteral("_"));
    return name.isEmpty() ? QStringLiteral("server") : name;
}

} // namespace

DatabaseLocation DatabaseLocation::fromText(const QString& text)
{
    DatabaseLocation location;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return location;
    if (looksLikeSettings(trimmed) && !isUri(trimmed)) {
        // libpq's settings name a server; a text of that form with a word libpq does not know
        // is neither a server nor safely a file (a typed "hots=db.school" would otherwise make
        // a database file of that name), and a file so named is given as a path ("./a=b.mdb").
        for (const auto& [key, value] : connectionSettings(trimmed)) {
            // The first unknown name decides. The kind is Server all the same, so that the text is
            // never opened or created as a file.
            if (!isConnectionKeyword(key)) {
                location.m_kind = Kind::Server;
                location.m_text = QStringLiteral("(无法识别的数据库位置)");
                location.m_problem = QStringLiteral("“%1=”不是数据库服务器连接设置的名称（例如 service=、host=、"
                                                    "dbname=、user=）。数据库文件请写出它的路径，"
                                                    "文件名里有“=”时以 ./ 开头。")
                                         .arg(key.left(40));
                return location;
            }
        }
    }
    // A URI does not match the key=value form, because ":" follows its scheme name, so both tests
    // are needed.
    if (looksLikeSettings(trimmed) || isUri(trimmed)) {
        location.m_kind = Kind::Server;
        location.m_text = trimmed;
        if (carriesPassword(trimmed)) {
            // Neither kept nor shown: the text is replaced by a note that it held a password.
            location.m_text = QStringLiteral("(含有密码的数据库服务器地址)");
            location.m_problem
                = QStringLiteral("数据库服务器的地址里不能写密码：程序会把地址记在设置文件里，也会在消息里显示它。"
                                 "请把密码写在 libpq 的密码文件里（~/.pgpass，只有您自己能读，权限 0600），"
                                 "或者在地址里不写密码，程序启动时会请您输入。");
        }
        return location;
    }
    location.m_kind = Kind::File;
    // Resolved against the folder current at this moment, so a later change of folder does not
    // move the database. The file need not exist.
    location.m_text = QDir::toNativeSeparators(QFileInfo(trimmed).absoluteFilePath());
    return location;
}

// Reads only the location's own text: "service=school" gives false whatever that service's section
// says. A user setting with an empty value does not count.
bool DatabaseLocation::namesUser() const
{
    if (!isServer())
        return false;
    if (!isUri(m_text)) {
        for (const auto& [key, value] : connectionSettings(m_text)) {
            if (key == QLatin1String("user") && !value.isEmpty())
                return true;
        }
        return false;
    }
    const qsizetype start = m_text.indexOf(QLatin1String("://")) + 3;
    qsizetype end = m_text.indexOf(QRegularExpression(QStringLiteral("[/?]")), start);
    end = end < 0 ? m_text.size() : end;
    if (m_text.mid(start, end - start).contains(QLatin1Char('@')))
        return true;
    const qsizetype question = m_text.indexOf(QLatin1Char('?'));
    if (question < 0)
        return false;
    for (const auto& item : QUrlQuery(m_text.mid(question + 1)).queryItems(QUrl::FullyDecoded)) {
        if (item.first == QLatin1String("user") && !item.second.isEmpty())
            return true;
    }
    return false;
}

// For a refused location this is the note that fromText() stored in place of the text.
QString DatabaseLocation::displayText() const
{
    return m_text;
}

QString DatabaseLocation::backupBase() const
{
    if (!isServer())
        return filePath();
    // The two are joined as they are, so DataFolder() has to end with a separator.
    return DataFolder() + databaseName(m_text);
}
