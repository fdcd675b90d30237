// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "web/http/HttpParse.h"
#include "web/http/WebRequest.h"

#include <QHostAddress>

#include <chrono>
#include <memory>

// What answers the requests: the site. Called on the server's worker threads, several at once.
class RequestHandler
{
public:
    virtual ~RequestHandler() = default;
    virtual WebResponse handle(const WebRequest& request) = 0;
};

struct HttpServerOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080; // 0: any free port (tests)
    int ioThreads = 2;
    int workers = 8; // the requests answered at once (each with a database connection of its own)
    ProxyTrust trust;
    int maxConnections = 2000;
    int maxPerAddress = 64; // of a client that comes directly, not through a trusted proxy
    // The whole of a request must arrive within this (a client that sends its headers a byte at a
    // time is cut off), and a kept-alive connection that sends none is closed after it.
    std::chrono::seconds readTimeout { 15 };
    // The service's own TLS: its certificate chain and private key (PEM files). Empty: plain HTTP,
    // for a reverse proxy on this computer.
    QString certificateFile;
    QString keyFile;
};

// The HTTP service on Boost.Beast: connections read asynchronously with a deadline and size
// limits on a few I/O threads, each request answered by the handler on a pool of worker threads;
// over TLS (OpenSSL, TLS 1.2 and later) when it has a certificate.
class HttpServer
{
public:
    HttpServer(RequestHandler& handler, HttpServerOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts the threads; throws std::runtime_error with the system's words.
    void start();
    // The port it listens on (the one bound when 0 was asked for).
    quint16 port() const;
    // Ends every connection and waits for the threads.
    void stop();
    // Returns when stop() was called (or the process is asked to end).
    void waitUntilStopped();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
