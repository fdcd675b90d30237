// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP layer over real connections: what every answer carries, and what it does with a
// request too large, malformed or too slow, and with too many connections from one address.
#include "web/http/HttpServer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

namespace {

// Stands in for the site behind the server. It puts the path and the form field "a" into its page,
// so a test can tell from the answer what the HTTP layer passed on, and it counts its calls, so a
// test can tell that nothing was passed on.
class Echo : public RequestHandler
{
public:
    // Atomic because the server's threads write these while the test's thread reads them.
    std::atomic<int> calls { 0 };
    std::atomic<bool> lastSecure { false };
    WebResponse handle(const WebRequest& request) override
    {
        ++calls;
        // Both must hold: the request counts as secure and its own connection is TLS.
        lastSecure = request.secure && request.tls;
        // Without a field "a" the space before the closing tag remains, hence the "<p>/other </p>"
        // the tests look for.
        return WebResponse::page(
            QStringLiteral("<p>%1 %2</p>").arg(request.path, request.form.value(QStringLiteral("a"))));
    }
};

// What the server sent on `socket` until it closed the connection or `ms` passed.
QByteArray readAll(QAbstractSocket& socket, int ms = 5000)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Waits in slices of 100 ms, so that the deadline and a closed connection are noticed soon.
    while (t.elapsed() < ms && socket.state() == QAbstractSocket::ConnectedState) {
        if (socket.waitForReadyRead(100))
            got += socket.readAll();
        // A connection that is kept open would otherwise hold the test until the deadline. The end
        // of the headers and the closing tag of Echo's page mark a complete answer; an answer
        // without that tag is read until the close or the deadline.
        if (got.contains("\r\n\r\n") && got.contains("</p>"))
            break;
    }
    return got + socket.readAll();
}

} // namespace

class TestHttpServer : public QObject
{
    Q_OBJECT

    Echo m_echo;
    // Declared after m_echo, so it is destroyed first and never outlives the handler it refers to.
    std::unique_ptr<HttpServer> m_server;

    // Replaces the running server by one with these options. Port 0 lets the system pick a free
    // port, which connect() then asks the server for; the options are a copy, so the caller's own
    // port stays as it was.
    void start(HttpServerOptions o)
    {
        m_server.reset();
        o.port = 0;
        m_server = std::make_unique<HttpServer>(m_echo, o);
        m_server->start();
    }

    // Gives null if there is no connection within three seconds, so callers check the result
    // before using it.
    std::unique_ptr<QTcpSocket> connect()
    {
        auto s = std::make_unique<QTcpSocket>();
        s->connectToHost(QHostAddress::LocalHost, m_server->port());
        if (!s->waitForConnected(3000))
            return nullptr;
        return s;
    }

    // Sends one request on a connection of its own. The result is empty both when connecting fails
    // and when the server closes without an answer.
    QByteArray exchange(const QByteArray& request)
    {
        auto s = connect();
        if (!s)
            return {};
        s->write(request);
        s->flush();
        return readAll(*s);
    }

private slots:
    // Runs before each test and each data row, with default options; a test that needs others
    // calls start() again.
    void init() { start({}); }
    void cleanup() { m_server.reset(); }

    void everyAnswerCarriesItsProtections()
    {
        // The body a=%3C is exactly the five bytes announced. It is decoded to "<", which Echo
        // puts after the path.
        const QByteArray r
            = exchange("POST /x HTTP/1.1\r\nHost: a\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                       "Content-Length: 5\r\n\r\na=%3C");
        QVERIFY2(r.startsWith("HTTP/1.1 200"), r.constData());
        QVERIFY(r.contains("Content-Security-Policy: default-src 'none'; script-src 'self'"));
        QVERIFY(r.contains("X-Content-Type-Options: nosniff"));
        QVERIFY(r.contains("Cache-Control: no-store"));
        QVERIFY(r.contains("<p>/x <</p>"));
    }

    void badRequestsAreRefusedBeforeTheSite_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("garbage") << QByteArray("\x01\x02 nonsense\r\n\r\n") << QByteArray("400");
        QTest::newRow("no host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << QByteArray("400");
        QTest::newRow("another method") << QByteArray("DELETE / HTTP/1.1\r\nHost: a\r\n\r\n") << QByteArray("405");
        // Only two of the announced bytes are ever sent, so the refusal has to come from the
        // length in the header, without waiting for the body.
        QTest::newRow("a huge body") << QByteArray(
            "POST / HTTP/1.1\r\nHost: a\r\nContent-Type: "
            "application/x-www-form-urlencoded\r\nContent-Length: 900000000\r\n\r\nab")
                                     << QByteArray("413");
        QTest::newRow("huge headers") << "GET / HTTP/1.1\r\nHost: a\r\nX: " + QByteArray(20000, 'x') + "\r\n\r\n"
                                      << QByteArray("431");
        QTest::newRow("a long URL") << "GET /" + QByteArray(5000, 'a') + " HTTP/1.1\r\nHost: a\r\n\r\n"
                                    << QByteArray("414");
        QTest::newRow("a broken escape") << QByteArray("GET /%zz HTTP/1.1\r\nHost: a\r\n\r\n") << QByteArray("400");
        // The escapes themselves are well formed, but the bytes FF and FE occur in no UTF-8 text.
        QTest::newRow("bytes that are no UTF-8")
            << QByteArray("GET /%ff%fe HTTP/1.1\r\nHost: a\r\n\r\n") << QByteArray("400");
        QTest::newRow("a JSON body") << QByteArray("POST / HTTP/1.1\r\nHost: a\r\nContent-Type: application/json\r\n"
                                                   "Content-Length: 2\r\n\r\n{}")
                                     << QByteArray("415");
    }
    void badRequestsAreRefusedBeforeTheSite()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, status);
        // The count must stay the same across the exchange: the right status alone would not show
        // that the handler was left out.
        const int before = m_echo.calls;
        const QByteArray r = exchange(request);
        QVERIFY2(r.startsWith("HTTP/1.1 " + status), r.left(200).constData());
        QCOMPARE(int(m_echo.calls), before);
    }

    void aSlowClientIsCutOffWhileOthersAreServed()
    {
        HttpServerOptions o;
        // Each slow client sends a byte about every 100 ms, well within this second. They are cut
        // off only if the limit covers the request as a whole and does not start anew with each
        // byte.
        o.readTimeout = std::chrono::seconds(1);
        start(o);
        // Slowloris: many connections, each sending its headers a byte at a time.
        std::vector<std::unique_ptr<QTcpSocket>> slow;
        for (int i = 0; i < 50; ++i) {
            slow.push_back(connect());
            QVERIFY(slow.back());
            slow.back()->write("G");
            slow.back()->flush();
        }
        QElapsedTimer t;
        t.start();
        // 48 bytes long: at one byte a round, about 25 rounds in 2.5 seconds leave it unfinished,
        // so no slow client gets an answer by completing its request.
        const QByteArray request("GET /ok HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        int sent = 1;
        while (t.elapsed() < 2500) {
            for (auto& s : slow) {
                if (sent < request.size() && s->state() == QAbstractSocket::ConnectedState)
                    s->write(request.mid(sent, 1));
                s->flush();
            }
            ++sent;
            // In every round an ordinary client must get its page while the slow connections are
            // still there.
            QVERIFY(exchange("GET /other HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n").contains("<p>/other </p>"));
            QTest::qWait(100);
        }
        int closed = 0;
        for (auto& s : slow) {
            // Lets the socket take in a close or an answer that has arrived; its state would
            // otherwise be out of date.
            s->waitForReadyRead(200);
            // Cut off means closed, or still connected with something received, since the server
            // may send an answer before it closes.
            closed += s->state() != QAbstractSocket::ConnectedState || s->readAll().isEmpty() == false;
        }
        QCOMPARE(closed, int(slow.size()));
    }

    // With a certificate of its own the service speaks TLS 1.2 or later: a request over TLS counts
    // as secure (and its answer asks for TLS from then on), plain HTTP on that port gets nothing.
    void theServiceSpeaksTlsWithItsOwnCertificate()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("Qt has no TLS backend here");
        QTemporaryDir dir;
        const QString certificate = dir.filePath(QStringLiteral("cert.pem"));
        const QString key = dir.filePath(QStringLiteral("key.pem"));
        QProcess openssl;
        // A self-signed certificate for one day; -nodes leaves the key without a passphrase, so
        // nothing has to ask for one.
        openssl.start(QStringLiteral("openssl"),
                      { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate, QStringLiteral("-days"),
                        QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost") });
        QVERIFY(openssl.waitForFinished(30000) && openssl.exitCode() == 0);
        HttpServerOptions o;
        o.certificateFile = certificate;
        o.keyFile = key;
        o.trust.proxies.clear();
        start(o);

        QSslSocket tls;
        // No authority vouches for the self-signed certificate, so checking it would end the
        // handshake.
        tls.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls.connectToHostEncrypted(QStringLiteral("127.0.0.1"), m_server->port());
        QVERIFY2(tls.waitForEncrypted(5000), qPrintable(tls.errorString()));
        QVERIFY(tls.sessionProtocol() >= QSsl::TlsV1_2);
        tls.write("GET /secure HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
        const QByteArray r = readAll(tls);
        QVERIFY2(r.startsWith("HTTP/1.1 200"), r.constData());
        QVERIFY(r.contains("Strict-Transport-Security: max-age="));
        QVERIFY(m_echo.lastSecure);

        // Only an HTTP answer is ruled out, not every byte, as a TLS server may reply to a failed
        // handshake with an alert.
        QVERIFY(!exchange("GET / HTTP/1.1\r\nHost: a\r\n\r\n").startsWith("HTTP/1.1"));

        // A key that is not the certificate's: the service does not start.
        HttpServerOptions wrong = o;
        // The certificate's file holds no private key, as openssl wrote that to a file of its own.
        wrong.keyFile = certificate;
        m_server.reset();
        HttpServer refused(m_echo, wrong);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, refused.start());
    }

    void oneAddressHoldsOnlySoManyConnections()
    {
        HttpServerOptions o;
        o.trust.proxies.clear(); // this computer counts as a client, not as a proxy
        o.maxPerAddress = 3;
        start(o);
        std::vector<std::unique_ptr<QTcpSocket>> held;
        for (int i = 0; i < 3; ++i)
            held.push_back(connect());
        // Time for the server to accept and count the three connections before the fourth arrives.
        QTest::qWait(200);
        auto extra = connect();
        // The system can complete a connection before the server decides on it, so the refusal
        // shows in the missing answer, not in a failed connect.
        QVERIFY(extra);
        extra->write("GET / HTTP/1.1\r\nHost: a\r\n\r\n");
        QVERIFY(readAll(*extra, 2000).isEmpty());
        // Destroying the sockets closes them; after the pause the server must have freed their
        // places, and the same address is served again.
        held.clear();
        QTest::qWait(300);
        QVERIFY(exchange("GET /again HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n").contains("<p>/again </p>"));
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "tst_httpserver.moc"
