// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// A request of a browser as the site reads it, decoded and checked by the HTTP layer
// (HttpParse): the path, the query's and the form's fields, the cookies, and where it comes from.
// Every text is UTF-8 decoded; a field given twice keeps its first value.
struct WebRequest
{
    QByteArray method; // GET, HEAD or POST
    QString path; // decoded, "/" at least
    QHash<QString, QString> query;
    QHash<QString, QString> form; // application/x-www-form-urlencoded bodies of POST
    QHash<QString, QString> cookies;
    QByteArray origin; // the Origin header, when the browser sent one
    QByteArray host; // the Host header
    // The address the limits count: the peer's, or the client's that a trusted proxy names.
    QString clientAddress;
    // Over TLS (a trusted proxy says so: X-Forwarded-Proto https) or from this computer itself.
    bool secure = false;
    bool tls = false; // a trusted proxy says it came over TLS

    // The field of the form, else of the query; empty when there is none.
    QString param(const QString& name) const;
    // A key given as decimal digits, from 1 to 2^53; nothing for anything else.
    std::optional<qint64> key(const QString& name) const;
    bool isPost() const { return method == "POST"; }
};

// What the site answers. The HTTP layer adds the headers every answer carries (the content
// security policy, nosniff, no caching of pages, no referrer).
struct WebResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QByteArray> cookies; // values of Set-Cookie
    QByteArray location; // a redirect's target: a path of this site
    QByteArray disposition; // Content-Disposition of a download
    bool cacheable = false; // the site's own script and style, never a page
    bool closeConnection = false;

    static WebResponse page(const QString& html, int status = 200);
    // 303 See Other to a path of this site.
    static WebResponse redirect(const QString& path);
    static WebResponse file(const QByteArray& contentType, const QByteArray& body, const QString& fileName);
};
