// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/http/HttpParse.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <optional>

namespace HttpBeast {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// A message Beast's parser read whole, checked and decoded for the site; `overTls`: it came over
// the service's own TLS.
std::variant<WebRequest, WebResponse> ToWebRequest(const Request& message, const QHostAddress& peer,
                                                   const ProxyTrust& trust, bool overTls = false);
// The answer with the headers every answer carries. `head`: a HEAD request's, without the body.
Response ToMessage(const WebResponse& response, unsigned version, bool keepAlive, bool head, bool overTls);
// The answer to a message the parser refused (its error), or nothing to close without one.
std::optional<WebResponse> RefusalOf(const boost::system::error_code& error);

} // namespace HttpBeast
