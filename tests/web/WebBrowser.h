// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/http/HttpParse.h"
#include "web/http/HttpServer.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QString>
#include <QUrl>

// A browser for tests of the site without a network: each request is written as the HTTP
// message a browser sends, read by the HTTP layer's own parser (ParseRequest) and answered by the
// handler; the answer's cookies are kept as a browser keeps them.
class WebBrowser
{
public:
    using Fields = QList<QPair<QString, QString>>;

    explicit WebBrowser(RequestHandler& site, const QString& peer = QStringLiteral("127.0.0.1"))
        : m_site(site)
        , m_peer(peer)
    {
    }

    // Name and value alone are kept; path, expiry and flags are dropped, so each cookie here goes
    // out with every request.
    QHash<QString, QString> cookies;
    // Sent with every request until the caller clears the list.
    QList<QPair<QByteArray, QByteArray>> extraHeaders;

    WebResponse get(const QString& target) { return send("GET", target, {}); }
    WebResponse post(const QString& target, const Fields& fields) { return send("POST", target, encode(fields)); }

    WebResponse send(const QByteArray& method, const QString& target, const QByteArray& body)
    {
        // The characters listed stay as they are, so a target that is already escaped is not
        // escaped twice: /a?x=%3C passes unchanged, while Chinese text becomes percent-escaped
        // UTF-8. A literal percent sign must be given as %25.
        QByteArray m = method + ' ' + QUrl::toPercentEncoding(target, "/?&=%:+") + " HTTP/1.1\r\nHost: localhost\r\n";
        if (!cookies.isEmpty()) {
            QStringList pairs;
            for (auto it = cookies.cbegin(); it != cookies.cend(); ++it)
                pairs << it.key() + u'=' + it.value();
            m += "Cookie: " + pairs.join(QStringLiteral("; ")).toLatin1() + "\r\n";
        }
        for (const auto& h : extraHeaders)
            m += h.first + ": " + h.second + "\r\n";
        if (method == "POST")
            m += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n";
        m += "\r\n" + body;
        auto parsed = ParseRequest(std::string_view(m.constData(), std::size_t(m.size())), m_peer, m_trust);
        // The parser yields either a refusal, which is returned as the answer without calling the
        // handler, or a request for the handler.
        WebResponse r = std::holds_alternative<WebResponse>(parsed) ? std::get<WebResponse>(parsed)
                                                                    : m_site.handle(std::get<WebRequest>(parsed));
        // "sid=abc; Path=/" is cut at the first semicolon to "sid=abc", then split at the first
        // equals sign, so a value may itself contain one.
        for (const QByteArray& c : r.cookies) {
            const QByteArray pair = c.left(c.indexOf(';'));
            const QString name = QString::fromLatin1(pair.left(pair.indexOf('=')));
            // A lifetime of zero is how a site deletes a cookie.
            if (c.contains("Max-Age=0"))
                cookies.remove(name);
            else
                cookies.insert(name, QString::fromLatin1(pair.mid(pair.indexOf('=') + 1)));
        }
        return r;
    }

    // Escapes names and values as UTF-8, so that & and = inside them cannot split a field: ("a",
    // "<") gives a=%3C. A space becomes %20, not a plus sign.
    static QByteArray encode(const Fields& fields)
    {
        QByteArray body;
        for (const auto& f : fields) {
            if (!body.isEmpty())
                body += '&';
            body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
        }
        return body;
    }

    // The value of the named input of a page.
    static QString field(const WebResponse& page, const QString& name)
    {
        // Finds only an input whose value directly follows its name. The first match counts, no
        // match gives an empty string, and HTML entities in the value stay undecoded.
        const QRegularExpression re(
            QStringLiteral("name=\"%1\" value=\"([^\"]*)\"").arg(QRegularExpression::escape(name)));
        return re.match(QString::fromUtf8(page.body)).captured(1);
    }
    static QString text(const WebResponse& page) { return QString::fromUtf8(page.body); }

private:
    // Held by reference: the handler must outlive this browser.
    RequestHandler& m_site;
    QHostAddress m_peer;
    ProxyTrust m_trust;
};
