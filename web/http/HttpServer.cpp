// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/HttpServer.h"

#include "web/http/HttpParseBeast.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include <QFile>
#include <QHash>
#include <QMutex>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

// Two groups of threads share this state: the ioThreads run `io` and do the reading and writing,
// and `workers` runs the handler, so that a slow page holds up no other connection's traffic. The
// optional members are made in start().
struct HttpServer::Impl
{
    // Held by reference: the handler has to outlive the server, and its handle() is called from
    // several workers at once.
    RequestHandler& handler;
    HttpServerOptions options;
    std::atomic<int> connections { 0 };
    QMutex perAddressMutex;
    QHash<QString, int> perAddress;
    // Guards `running`, which stop() and waitUntilStopped() may touch from different threads.
    std::mutex stopMutex;
    std::condition_variable stopped;
    bool running = false;
    // Declared after what a connection's end touches: the connections still waiting in the
    // context or the pool go before the counts they release.
    asio::io_context io;
    std::optional<asio::ssl::context> tls; // with the service's own certificate
    std::optional<tcp::acceptor> acceptor;
    std::optional<asio::thread_pool> workers;
    std::vector<std::thread> ioThreads;

    Impl(RequestHandler& h, HttpServerOptions o)
        : handler(h)
        , options(std::move(o))
    {
    }

    void accept();
    // Counts a connection from `peer`; false when it would be one too many.
    bool admit(const QHostAddress& peer)
    {
        // Counts first and checks afterwards, so two threads cannot both take the last place; a
        // refusal takes the count back.
        if (++connections > options.maxConnections) {
            --connections;
            return false;
        }
        // A proxy brings many clients over one address, so only the total limit holds for it.
        // release() makes the same test, and the two must agree or the counts drift.
        if (options.trust.trusts(peer))
            return true;
        QMutexLocker lock(&perAddressMutex);
        // A new address starts at 0. With two allowed, the third connection finds n = 2 and is
        // refused, and the total is lowered again.
        int& n = perAddress[peer.toString()];
        if (n >= options.maxPerAddress) {
            --connections;
            return false;
        }
        ++n;
        return true;
    }
    void release(const QHostAddress& peer)
    {
        --connections;
        if (options.trust.trusts(peer))
            return;
        QMutexLocker lock(&perAddressMutex);
        const QString key = peer.toString();
        // Removes an address with its last connection, so the table does not grow with every
        // address ever seen.
        if (--perAddress[key] <= 0)
            perAddress.remove(key);
    }
};

namespace {

QHostAddress addressOf(const tcp::endpoint& endpoint)
{
    return QHostAddress(QString::fromStdString(endpoint.address().to_string()));
}

// One connection: requests read in turn, each answered by the site on a worker. `Stream` is
// the plain TCP stream or the TLS stream over it (the service's own certificate).
template <class Stream> class Connection : public std::enable_shared_from_this<Connection<Stream>>
{
    // Decides at compile time whether there is a handshake, and tells refusals whether they go out
    // over TLS.
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

public:
    // The context pack is empty for plain TCP and holds the TLS context for the TLS stream.
    template <class... Context>
    Connection(tcp::socket&& socket, HttpServer::Impl& server, QHostAddress peer, Context&... context)
        : m_stream(std::move(socket), context...)
        , m_server(server)
        , m_peer(std::move(peer))
    {
    }
    // Gives back the place admit() counted, so a Connection may be made only after admit()
    // returned true. It runs when the last pending handler lets go of the object, whichever way
    // the connection ended.
    ~Connection() { m_server.release(m_peer); }

    void start()
    {
        // Moves onto the connection's strand before the stream is touched. shared_from_this needs
        // an owning shared_ptr, so this cannot be done in the constructor.
        asio::dispatch(lowest().get_executor(), [self = this->shared_from_this()] { self->begin(); });
    }

private:
    // Deadlines and the socket belong to the TCP layer, which lies under the TLS stream if there
    // is one.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(m_stream); }

    void begin()
    {
        if constexpr (kTls) {
            // The handshake is held to the same deadline as a request.
            lowest().expires_after(m_server.options.readTimeout);
            m_stream.async_handshake(asio::ssl::stream_base::server,
                                     [self = this->shared_from_this()](beast::error_code ec) {
                                         if (ec)
                                             self->close();
                                         else
                                             self->read();
                                     });
        } else {
            read();
        }
    }

    void read()
    {
        // A Beast parser reads one message, so each request gets a new one. m_buffer is kept, as
        // it may already hold the start of the next request.
        m_parser.emplace();
        m_parser->header_limit(HttpLimits::HeaderBytes);
        m_parser->body_limit(HttpLimits::BodyBytes);
        // Set once for the whole message: a client that sends a byte now and then does not gain
        // time.
        lowest().expires_after(m_server.options.readTimeout);
        http::async_read(m_stream, m_buffer, *m_parser,
                         [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec)
    {
        if (ec) {
            // A refused message may have no usable version, so the answer goes out as HTTP/1.1
            // (11) and the connection closes after it. Errors without an answer, such as a
            // timeout, just close.
            if (const auto refusal = HttpBeast::RefusalOf(ec))
                answer(*refusal, 11, false, false, kTls);
            else
                close();
            return;
        }
        // Takes the message out of the parser; what the answer will need of it is noted here,
        // because the site's request does not carry it.
        HttpBeast::Request message = m_parser->release();
        const bool keepAlive = message.keep_alive();
        const unsigned version = message.version();
        const bool head = message.method() == http::verb::head;
        auto parsed = HttpBeast::ToWebRequest(message, m_peer, m_server.options.trust, kTls);
        if (auto* refusal = std::get_if<WebResponse>(&parsed)) {
            answer(*refusal, version, false, head, kTls);
            return;
        }
        // The site answers on a worker; the answer is written back on this connection's strand.
        lowest().expires_never();
        // No read is started while the site works, so a connection has one request at a time and
        // its answers keep their order. The lambda owns the request and, through `self`, the
        // connection.
        asio::post(*m_server.workers,
                   [self = this->shared_from_this(), request = std::get<WebRequest>(std::move(parsed)), keepAlive,
                    version, head]() mutable {
                       WebResponse response;
                       // An exception that left the pool's task would end the whole program; here
                       // it costs one request, answered with 500.
                       try {
                           response = self->m_server.handler.handle(request);
                       } catch (const std::exception& e) {
                           std::fprintf(stderr, "veltrane-web: a request failed: %s\n", e.what());
                           response = WebResponse::page(
                               QStringLiteral("<!doctype html><p>服务出错了，请稍后再试。</p>"), 500);
                       }
                       // Taken from the request, not from kTls: behind a trusted proxy the browser
                       // may be using TLS although this connection is plain.
                       const bool overTls = request.tls;
                       // The stream may not be used from two threads at once, so the worker hands
                       // the answer over and does not write it.
                       asio::post(self->lowest().get_executor(),
                                  [self, response = std::move(response), keepAlive, version, head, overTls]() mutable {
                                      self->answer(response, version, keepAlive, head, overTls);
                                  });
                   });
    }

    void answer(const WebResponse& response, unsigned version, bool keepAlive, bool head, bool overTls)
    {
        // async_write keeps only a reference to the message; the shared_ptr in the handler keeps
        // it alive until the write is done.
        auto message
            = std::make_shared<HttpBeast::Response>(HttpBeast::ToMessage(response, version, keepAlive, head, overTls));
        lowest().expires_after(m_server.options.readTimeout);
        http::async_write(m_stream, *message,
                          [self = this->shared_from_this(), message](beast::error_code ec, std::size_t) {
                              // keep_alive() here also covers an answer that asked to close.
                              // Otherwise read() starts the next round.
                              if (ec || !message->keep_alive())
                                  self->close();
                              else
                                  self->read();
                          });
    }

    void close()
    {
        // Without TLS's closing exchange: a browser takes a closed connection after a whole
        // answer (its length was sent), and a client that misbehaves waits for nothing.
        beast::error_code ignored;
        // Errors are ignored, as the other side may already be gone.
        lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        lowest().close();
    }

    Stream m_stream;
    beast::flat_buffer m_buffer { 16 * 1024 };
    std::optional<http::request_parser<http::string_body>> m_parser;
    HttpServer::Impl& m_server;
    QHostAddress m_peer;
};

} // namespace

// Keeps one accept waiting at a time and starts the next from the handler of the last.
void HttpServer::Impl::accept()
{
    // Each socket gets its own strand, so one connection's handlers do not overlap even with
    // several io threads.
    acceptor->async_accept(asio::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
        // The acceptor was closed or cancelled: the only case that ends the chain. After other
        // errors accepting goes on.
        if (ec == asio::error::operation_aborted)
            return;
        if (!ec) {
            beast::error_code peerError;
            // Fails when the client has already gone; without an address the connection cannot be
            // counted, so it is closed.
            const tcp::endpoint remote = socket.remote_endpoint(peerError);
            const QHostAddress peer = peerError ? QHostAddress() : addressOf(remote);
            // A connection over a limit is closed without an answer, before a Connection or a TLS
            // handshake costs anything.
            if (!peerError && admit(peer)) {
                if (tls)
                    std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(std::move(socket), *this, peer,
                                                                                       *tls)
                        ->start();
                else
                    std::make_shared<Connection<beast::tcp_stream>>(std::move(socket), *this, peer)->start();
            } else
                socket.close(peerError);
        }
        accept();
    });
}

HttpServer::HttpServer(RequestHandler& handler, HttpServerOptions options)
    : m_impl(std::make_unique<Impl>(handler, std::move(options)))
{
}

// The threads use Impl, so they have to be joined before m_impl is destroyed.
HttpServer::~HttpServer()
{
    stop();
}

// Everything that can fail on bad options, from the certificate to listening, comes before the
// first thread, so a throw leaves no thread running.
void HttpServer::start()
{
    Impl& s = *m_impl;
    beast::error_code ec;
    if (!s.options.certificateFile.isEmpty()) {
        // TLS 1.2 and later only.
        s.tls.emplace(asio::ssl::context::tls_server);
        s.tls->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2
                               | asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1
                               | asio::ssl::context::no_tlsv1_1 | asio::ssl::context::single_dh_use,
                           ec);
        // Each step runs only while ec is clear, so the error reported is the first. The
        // certificate goes in before its key, and OpenSSL then checks that the two belong
        // together.
        if (!ec)
            s.tls->use_certificate_chain_file(QFile::encodeName(s.options.certificateFile).toStdString(), ec);
        if (!ec)
            s.tls->use_private_key_file(QFile::encodeName(s.options.keyFile).toStdString(), asio::ssl::context::pem,
                                        ec);
        if (ec)
            throw std::runtime_error("the certificate or its key cannot be used: " + ec.message());
    }
    const auto address = asio::ip::make_address(s.options.address.toString().toStdString(), ec);
    if (ec)
        throw std::runtime_error("not an address to listen on: " + s.options.address.toString().toStdString());
    const tcp::endpoint endpoint(address, s.options.port);
    s.acceptor.emplace(s.io);
    s.acceptor->open(endpoint.protocol(), ec);
    // Has to come before bind; it allows a restart while old connections on the port are still
    // winding down.
    if (!ec)
        s.acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor->bind(endpoint, ec);
    if (!ec)
        s.acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error(ec.message());
    // At least one worker and one io thread, even if the options say 0. The pool must exist before
    // the first request can arrive.
    s.workers.emplace(std::size_t(qMax(1, s.options.workers)));
    s.running = true;
    // Comes before the threads start: io.run() returns at once when the context has no work.
    s.accept();
    for (int i = 0; i < qMax(1, s.options.ioThreads); ++i)
        s.ioThreads.emplace_back([&s] { s.io.run(); });
}

quint16 HttpServer::port() const
{
    beast::error_code ec;
    // Asks the socket, so that with port 0 in the options the port the system chose is returned.
    // Before start() it gives 0.
    return m_impl->acceptor ? m_impl->acceptor->local_endpoint(ec).port() : 0;
}

// Must not be called from a worker or an io thread, as it joins both and a thread cannot wait for
// itself.
void HttpServer::stop()
{
    Impl& s = *m_impl;
    {
        // Lets one caller through; a further call, or one without start(), returns at once. The
        // lock is dropped before the joins, which may take long.
        std::lock_guard lock(s.stopMutex);
        if (!s.running)
            return;
        s.running = false;
    }
    asio::post(s.io, [&s] {
        beast::error_code ignored;
        s.acceptor->close(ignored);
    });
    // Makes io.run() return without waiting for open connections.
    s.io.stop();
    for (std::thread& t : s.ioThreads)
        t.join();
    s.ioThreads.clear();
    // Comes after the io threads, which are what gives the pool new tasks. It waits for the
    // requests already handed over; their answers are no longer written, since `io` has stopped.
    s.workers->join();
    s.stopped.notify_all();
}

void HttpServer::waitUntilStopped()
{
    std::unique_lock lock(m_impl->stopMutex);
    // The condition is tested before waiting, so this returns at once if the server was not
    // started or a stop has begun.
    m_impl->stopped.wait(lock, [this] { return !m_impl->running; });
}
