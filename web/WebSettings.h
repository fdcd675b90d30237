// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/db/DatabaseLocation.h"
#include "web/http/HttpServer.h"

#include <QString>
#include <QStringList>

// How veltrane-web runs: the database and the address from the command line
// (--database LOCATION --listen ADDRESS:PORT), everything else from its settings file
// (--settings FILE, by default /etc/veltrane/web.ini, section [web]), where the database and
// the address may stand too; the command line wins. Every number is checked against its range;
// tls_certificate and tls_key (PEM files) make the service speak TLS itself.
struct WebSettings
{
    DatabaseLocation database;
    HttpServerOptions server;
    qint64 idleMinutes = 30;
    int hashesAtOnce = 2;

    static constexpr const char* DefaultFile = "/etc/veltrane/web.ini";

    // The settings of the arguments (without the program's name); `problem` says what is wrong
    // with them in words for the administrator, and `help` is set for --help.
    static WebSettings FromArguments(const QStringList& arguments, QString* problem, bool* help);
    static QString Usage();
};

// "127.0.0.1:8080", "[::1]:8080", "0.0.0.0:443" as an address and a port (0: any free port).
bool ParseListenAddress(const QString& text, QHostAddress* address, quint16* port);
