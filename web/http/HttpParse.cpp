// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/HttpParse.h"

#include "web/http/HttpParseBeast.h"
#include "web/http/HttpText.h"

#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/http/parser.hpp>

namespace http = boost::beast::http;

namespace {

// closeConnection makes ToMessage switch keep-alive off, whatever the caller passes, so nothing
// more is read from a connection whose message was refused.
WebResponse refusal(int status, const QString& why)
{
    WebResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = why.toUtf8();
    r.closeConnection = true;
    return r;
}

// Copies the value, so the result does not depend on the message's lifetime. An absent header and
// an empty one both give an empty array.
QByteArray header(const HttpBeast::Request& m, http::field f)
{
    const auto it = m.find(f);
    if (it == m.end())
        return {};
    return QByteArray(it->value().data(), qsizetype(it->value().size()));
}

// The same by name, for the proxy's headers; Beast compares field names without regard to case.
QByteArray header(const HttpBeast::Request& m, const char* name)
{
    const auto it = m.find(name);
    if (it == m.end())
        return {};
    return QByteArray(it->value().data(), qsizetype(it->value().size()));
}

} // namespace

bool ProxyTrust::trusts(const QHostAddress& peer) const
{
    for (const QHostAddress& p : proxies) {
        // The tolerant comparison lets an IPv4 peer that arrives as an IPv4-mapped IPv6 address
        // match the plain IPv4 address in the list.
        if (p.isEqual(peer, QHostAddress::TolerantConversion))
            return true;
    }
    return false;
}

namespace HttpBeast {

// Checks run in the order method, target, Host, body, and the first that fails returns its refusal
// in place of the request. What a proxy says is read last, over values first taken from the
// connection itself.
std::variant<WebRequest, WebResponse> ToWebRequest(const Request& message, const QHostAddress& peer,
                                                   const ProxyTrust& trust, bool overTls)
{
    WebRequest request;
    switch (message.method()) {
    case http::verb::get:
        request.method = "GET";
        break;
    case http::verb::head:
        request.method = "HEAD";
        break;
    case http::verb::post:
        request.method = "POST";
        break;
    default:
        return refusal(405, QStringLiteral("不支持这种请求。"));
    }
    const std::string_view target = message.target();
    if (qsizetype(target.size()) > HttpLimits::TargetBytes)
        return refusal(414, QStringLiteral("网址太长。"));
    // Refuses the other forms of target HTTP knows, a full URL or "*", as well as an empty one.
    if (target.empty() || target.front() != '/')
        return refusal(400, QStringLiteral("请求有误。"));
    const QByteArrayView whole(target.data(), qsizetype(target.size()));
    // The target is split while still encoded, so an encoded question mark inside the path does
    // not start the query.
    const qsizetype q = whole.indexOf('?');
    const auto path = HttpText::percentDecode(q < 0 ? whole : whole.first(q), false);
    const auto query = HttpText::parseFields(q < 0 ? QByteArrayView() : whole.sliced(q + 1));
    // Line breaks and tabs are looked for after decoding, which also catches those sent
    // percent-encoded.
    if (!path || !query || path->contains(u'\n') || path->contains(u'\r') || path->contains(u'\t'))
        return refusal(400, QStringLiteral("请求有误。"));
    request.path = *path;
    request.query = *query;

    request.host = header(message, http::field::host);
    if (request.host.isEmpty())
        return refusal(400, QStringLiteral("请求有误。"));
    request.origin = header(message, http::field::origin);
    request.cookies = HttpText::parseCookies(QByteArrayView(header(message, http::field::cookie)));

    if (request.isPost()) {
        const QByteArray type = header(message, http::field::content_type).toLower();
        // Cuts off parameters: "application/x-www-form-urlencoded; charset=utf-8" passes as the
        // bare type.
        const QByteArray bare = type.left(type.indexOf(';') < 0 ? type.size() : type.indexOf(';')).trimmed();
        if (bare != "application/x-www-form-urlencoded")
            return refusal(415, QStringLiteral("只接受网页表单。"));
        const auto form
            = HttpText::parseFields(QByteArrayView(message.body().data(), qsizetype(message.body().size())));
        if (!form)
            return refusal(400, QStringLiteral("表单有误。"));
        request.form = *form;
    } else if (!message.body().empty()) {
        // Only a POST may carry a body; with GET or HEAD it is refused, not ignored.
        return refusal(400, QStringLiteral("请求有误。"));
    }

    request.clientAddress = peer.toString();
    request.tls = overTls;
    // A direct connection from this computer counts as secure without TLS. A trusted proxy's
    // X-Forwarded-Proto can overrule this below.
    request.secure = overTls || peer.isLoopback();
    // Any client can send these headers, so they count only when the peer itself is on the list.
    // Over the service's own TLS the forwarded protocol is not consulted.
    if (trust.trusts(peer)) {
        const QByteArray proto = header(message, "X-Forwarded-Proto").trimmed().toLower();
        if (!proto.isEmpty() && !overTls) {
            request.tls = proto == "https";
            request.secure = request.tls;
        }
        QByteArray forwarded = header(message, "X-Real-IP").trimmed();
        if (forwarded.isEmpty()) {
            const QByteArray chain = header(message, "X-Forwarded-For");
            // Takes the last entry, the one the nearest proxy appended; those before it may come
            // from the client. Without a comma lastIndexOf gives -1, so mid(0) is the whole text.
            forwarded = chain.mid(chain.lastIndexOf(',') + 1).trimmed();
        }
        const QHostAddress client(QString::fromLatin1(forwarded));
        // If the forwarded text is no address, the peer's own stays.
        if (!client.isNull())
            request.clientAddress = client.toString();
    }
    return request;
}

Response ToMessage(const WebResponse& response, unsigned version, bool keepAlive, bool head, bool overTls)
{
    Response m { http::status(response.status), version };
    m.set(http::field::server, "veltrane-web");
    m.set(http::field::content_type, std::string_view(response.contentType.constData(), response.contentType.size()));
    m.set("Content-Security-Policy",
          "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' data:; form-action 'self'; "
          "frame-ancestors 'none'; base-uri 'none'");
    m.set("X-Content-Type-Options", "nosniff");
    m.set("X-Frame-Options", "DENY");
    // No address of this site goes to another; its own forms still carry their Origin (with
    // no-referrer a browser sends "Origin: null", which the site refuses).
    m.set("Referrer-Policy", "same-origin");
    m.set(http::field::cache_control, response.cacheable ? "public, max-age=3600" : "no-store");
    if (overTls)
        m.set("Strict-Transport-Security", "max-age=31536000");
    if (!response.location.isEmpty())
        m.set(http::field::location, std::string_view(response.location.constData(), response.location.size()));
    if (!response.disposition.isEmpty())
        m.set(http::field::content_disposition,
              std::string_view(response.disposition.constData(), response.disposition.size()));
    // insert adds a further Set-Cookie line, where set would replace the one before.
    for (const QByteArray& c : response.cookies)
        m.insert(http::field::set_cookie, std::string_view(c.constData(), c.size()));
    // The connection stays open only if both the request and the answer allow it; the server reads
    // this flag back after writing.
    m.keep_alive(keepAlive && !response.closeConnection);
    m.body().assign(response.body.constData(), std::size_t(response.body.size()));
    // Sets Content-Length from the body, so it has to follow the assignment and come before a
    // HEAD's body is cleared.
    m.prepare_payload();
    if (head)
        m.body().clear(); // Content-Length stays the GET's
    return m;
}

// The two limits are tested first because they share a category with the parser's other errors,
// which the last test answers with 400. An error of the socket is in another category and gives
// nothing.
std::optional<WebResponse> RefusalOf(const boost::system::error_code& error)
{
    if (error == http::error::body_limit)
        return refusal(413, QStringLiteral("提交的内容太多。"));
    if (error == http::error::header_limit)
        return refusal(431, QStringLiteral("请求头太长。"));
    if (error.category() == http::make_error_code(http::error::bad_target).category())
        return refusal(400, QStringLiteral("请求有误。"));
    return std::nullopt;
}

} // namespace HttpBeast

std::variant<WebRequest, WebResponse> ParseRequest(std::string_view bytes, const QHostAddress& peer,
                                                   const ProxyTrust& trust)
{
    http::request_parser<http::string_body> parser;
    parser.header_limit(HttpLimits::HeaderBytes);
    parser.body_limit(HttpLimits::BodyBytes);
    // Without eager, put would stop after the headers and leave the body unread.
    parser.eager(true);
    boost::system::error_code error;
    const std::size_t used = parser.put(boost::asio::buffer(bytes.data(), bytes.size()), error);
    (void)used;
    // Tells the parser that no more bytes will come, which turns a message cut short into an
    // error.
    if (!error && !parser.is_done())
        parser.put_eof(error);
    if (error || !parser.is_done()) {
        if (const auto r = HttpBeast::RefusalOf(error))
            return *r;
        return refusal(400, QStringLiteral("请求有误。"));
    }
    // Here overTls keeps its default of false, so only a trusted proxy's header can mark the
    // request as TLS.
    return HttpBeast::ToWebRequest(parser.get(), peer, trust);
}
