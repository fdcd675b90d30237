// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/WebRequest.h"

#include <QUrl>

// Reads fields out of a decoded request and builds the answers of the site. A form field wins over
// a query field of the same name even when it is empty, and key reads its text through param.
// page, redirect and file start from a default WebResponse and set only what differs.
QString WebRequest::param(const QString& name) const
{
    const auto f = form.constFind(name);
    if (f != form.cend())
        return *f;
    return query.value(name);
}

std::optional<qint64> WebRequest::key(const QString& name) const
{
    const QString text = param(name);
    // Sixteen digits are enough for 2^53 (9007199254740992) and cannot overflow the qint64 below.
    if (text.isEmpty() || text.size() > 16)
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > (qint64(1) << 53))
        return std::nullopt;
    return value;
}

WebResponse WebResponse::page(const QString& html, int status)
{
    WebResponse r;
    r.status = status;
    r.body = html.toUtf8();
    return r;
}

WebResponse WebResponse::redirect(const QString& path)
{
    WebResponse r;
    r.status = 303;
    // Only paths of this site, made by the program: never a header of its own.
    const QByteArray target = path.toUtf8();
    // Browsers read a leading // as the start of another host and treat a backslash like a slash,
    // and a line break would end the header; such a target becomes "/".
    r.location = target.startsWith('/') && !target.startsWith("//") && !target.contains('\r') && !target.contains('\n')
            && !target.contains('\\')
        ? target
        : QByteArray("/");
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

WebResponse WebResponse::file(const QByteArray& contentType, const QByteArray& body, const QString& fileName)
{
    WebResponse r;
    r.contentType = contentType;
    r.body = body;
    // An ASCII name for old browsers, the real one in UTF-8 (RFC 6266).
    QString ascii;
    // Quotes and backslashes become _ too, so the name cannot end its quoted string early; "a
    // b.pdf" gives "a_b.pdf".
    for (const QChar c : fileName)
        ascii += (c.unicode() < 128 && c.isLetterOrNumber()) || c == u'.' || c == u'-' ? c : QChar(u'_');
    r.disposition
        = "attachment; filename=\"" + ascii.toLatin1() + "\"; filename*=UTF-8''" + QUrl::toPercentEncoding(fileName);
    return r;
}
