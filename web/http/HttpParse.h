// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/http/WebRequest.h"

#include <QHostAddress>
#include <QList>

#include <cstddef>
#include <string_view>
#include <variant>

// What the HTTP layer takes from a browser before it refuses: everything the site's pages and
// forms need, and no more. A request past a limit is answered with its status and never reaches
// the site.
namespace HttpLimits {

constexpr std::size_t HeaderBytes = 8 * 1024;
constexpr std::size_t BodyBytes = 256 * 1024; // a pasted class's sheet is some 20 KB
constexpr qsizetype TargetBytes = 2048;

} // namespace HttpLimits

// The reverse proxies whose word the service takes on where a request comes from
// (X-Real-IP, X-Forwarded-For) and whether it came over TLS (X-Forwarded-Proto): by default
// this computer's own addresses, where nginx runs beside the service.
struct ProxyTrust
{
    QList<QHostAddress> proxies { QHostAddress::LocalHost, QHostAddress::LocalHostIPv6 };
    bool trusts(const QHostAddress& peer) const;
};

// A request as an HTTP message in `bytes` (the request line, headers and body, as they came from
// `peer`): the request for the site, or the answer that refuses it (400, 405, 413, 414, 415,
// 431). What the server does with every request it reads, and what the fuzz target feeds.
std::variant<WebRequest, WebResponse> ParseRequest(std::string_view bytes, const QHostAddress& peer,
                                                   const ProxyTrust& trust);
