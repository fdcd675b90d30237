// SPDX-License-Identifier: GPL-3.0-or-later
// The web service's request handling over untrusted bytes: the message read by Beast's parser,
// then checked and decoded for the site (ParseRequest), and the answer the server would write.
// Whatever comes in, the result is a request the site can take or one of the refusals, and
// never a crash, a hang or undefined behaviour.
#include "fuzz/FuzzReading.h"
#include "web/http/HttpParse.h"
#include "web/http/HttpParseBeast.h"
#include "web/http/HttpText.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses where the request comes from: this computer (a proxy) or outside.
    const QHostAddress peer(data[0] & 1 ? QStringLiteral("127.0.0.1") : QStringLiteral("203.0.113.9"));
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ProxyTrust trust;
    const auto parsed = ParseRequest(bytes, peer, trust);
    if (const auto* refusal = std::get_if<WebResponse>(&parsed)) {
        static const QList<int> refusals { 400, 405, 413, 414, 415, 431 };
        if (!refusals.contains(refusal->status))
            std::abort();
        HttpBeast::ToMessage(*refusal, 11, false, false, false);
        return 0;
    }
    const WebRequest& r = std::get<WebRequest>(parsed);
    if (!r.path.startsWith(u'/') || (r.method != "GET" && r.method != "HEAD" && r.method != "POST"))
        std::abort();
    // Only a trusted proxy may say the request came over TLS.
    if (r.tls && !peer.isLoopback())
        std::abort();
    for (const QString& name : { QStringLiteral("grade"), QStringLiteral("class"), QStringLiteral("exam") }) {
        if (const auto key = r.key(name); key && (*key < 1 || *key > (qint64(1) << 53)))
            std::abort();
    }
    HttpText::parseFields(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return 0;
}
