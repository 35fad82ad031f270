// Our http reader against servers of the test's own: a connection cut mid-body is asked
// again from the byte reached where the server offers ranges, a bounded number of times; and
// https is read with the certificate verified, against an authority the test made.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "playback/media_address.h"
#include "playback/qt/http_reader.h"
#include "support/qt_print.h"
#include "support/wait.h"

namespace {

constexpr qint64 kHalf = 512 * 1024;

// What the server answers for one path.
struct Served {
    QByteArray body;
    // Answers "Range: bytes=N-" with the part from N, and says so.
    bool ranges = true;
    // How many bytes of its part the answer to the request numbered so (0 first, counted
    // per path) sends before the connection is cut; none sends all of it.
    std::function<std::optional<qint64>(int)> cutAfter = [](int) { return std::nullopt; };
    // Answers with a redirect there instead.
    QByteArray location;
};

// A small http/1.0 server on the test's thread, plain or with TLS: one request per
// connection, every answer with its length.
class TestServer {
public:
    explicit TestServer(std::unique_ptr<QTcpServer> server) : m_server(std::move(server))
    {
        EXPECT_TRUE(m_server->listen(QHostAddress::LocalHost));
        const auto take = [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                m_sockets.emplace_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(socket); });
            }
        };
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, take);
        QObject::connect(m_server.get(), &QTcpServer::newConnection, take);
    }

    QUrl url(const QByteArray &path) const
    {
        const QByteArray scheme = qobject_cast<QSslServer *>(m_server.get()) ? "https" : "http";
        return QUrl::fromEncoded(
            scheme + "://127.0.0.1:" + QByteArray::number(m_server->serverPort()) + path);
    }
    void route(const QByteArray &path, const Served &served) { m_routes[path] = served; }

    // The requests in order: "path" or "path bytes=N-".
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> lines = pending.left(pending.indexOf("\r\n\r\n")).split('\n');
        pending.clear();
        const QByteArray path = lines.value(0).split(' ').value(1);
        QByteArray range;
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("range:"))
                range = line.mid(6).trimmed();
        }
        requests << (range.isEmpty() ? path : path + ' ' + range);
        const auto found = m_routes.constFind(path);
        if (found == m_routes.constEnd()) {
            socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const Served &s = *found;
        if (!s.location.isEmpty()) {
            socket->write("HTTP/1.0 302 Found\r\nLocation: " + s.location +
                          "\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        QByteArray head = "HTTP/1.0 200 OK\r\n";
        qint64 from = 0;
        if (s.ranges && range.startsWith("bytes=")) {
            from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            head = "HTTP/1.0 206 Partial Content\r\nContent-Range: bytes " +
                   QByteArray::number(from) + '-' + QByteArray::number(s.body.size() - 1) + '/' +
                   QByteArray::number(s.body.size()) + "\r\n";
        }
        if (s.ranges)
            head += "Accept-Ranges: bytes\r\n";
        const QByteArray part = s.body.mid(from);
        head += "Content-Length: " + QByteArray::number(part.size()) + "\r\n\r\n";
        const std::optional<qint64> cut = s.cutAfter(m_served[path]++);
        socket->write(head + (cut ? part.left(*cut) : part));
        // Closed once what was written has gone: the client sees the answer end early.
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QByteArray, Served> m_routes;
    QHash<QByteArray, int> m_served;
};

struct ReadOut {
    bool answered = false;
    QByteArray bytes;
    bool failed = false; // the last read said -1
};

// Reads all of url as the engine does, on a thread of its own, while the servers answer on
// this one.
ReadOut readAll(const QUrl &url, const HttpReader::Limits &limits)
{
    ReadOut out;
    std::atomic<bool> done = false;
    std::thread engine([&] {
        HttpReader reader(url, limits);
        reader.start();
        out.answered = reader.waitForAnswer();
        unsigned char buffer[16 * 1024];
        while (out.answered) {
            const std::int64_t got = reader.read(buffer, sizeof buffer);
            if (got <= 0) {
                out.failed = got < 0;
                break;
            }
            out.bytes.append(reinterpret_cast<const char *>(buffer), qsizetype(got));
        }
        done = true;
    });
    // Every call of the reader returns within its wait, so this ends.
    while (!done)
        (void)waitUntil([&] { return done.load(); }, 60000);
    engine.join();
    return out;
}

QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator generator(21);
    for (char &c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

HttpReader::Limits testLimits()
{
    HttpReader::Limits limits;
    // The program's own rule, as it gives it to every reader.
    limits.redirect = redirectTarget;
    // Longer than all the pauses between tries together.
    limits.wait = std::chrono::milliseconds(scaled(5000));
    return limits;
}

TEST(HttpReaderResume, ADroppedConnectionIsAskedAgainFromTheByteReachedABoundedNumberOfTimes)
{
    const QByteArray body = randomBytes(2 * kHalf);
    const auto never = [](int) { return std::nullopt; };
    const auto once = [](int request) {
        return request == 0 ? std::optional<qint64>(kHalf) : std::nullopt;
    };
    const struct {
        const char *name;
        bool ranges;
        std::function<std::optional<qint64>(int)> cutAfter;
        bool whole;   // every byte arrives, in order
        bool failed;  // the read ends in an error
        int requests; // as many as the server saw; 0: as many as the bytes that came need
    } cases[] = {
        {"not cut", true, never, true, false, 1},
        {"cut halfway once", true, once, true, false, 2},
        {"cut after every 300000 bytes", true, [](int) { return std::optional<qint64>(300000); },
         true, false, 0},
        // Three tries after the drop bring nothing more, and the read fails.
        {"cut halfway, then before any byte every time", true,
         [](int request) { return std::optional<qint64>(request == 0 ? kHalf : 0); }, false, true,
         4},
        // Without ranges there is nothing to ask for: what came is all there is.
        {"cut halfway without ranges", false, once, false, false, 1},
    };
    for (const auto &c : cases) {
        TestServer server(std::make_unique<QTcpServer>());
        Served served;
        served.body = body;
        served.ranges = c.ranges;
        served.cutAfter = c.cutAfter;
        server.route("/f", served);
        const ReadOut out = readAll(server.url("/f"), testLimits());
        EXPECT_TRUE(out.answered) << c.name;
        if (c.whole) {
            EXPECT_TRUE(out.bytes == body) << c.name << ": " << out.bytes.size() << " bytes";
        } else {
            EXPECT_TRUE(body.startsWith(out.bytes)) << c.name;
            EXPECT_LT(out.bytes.size(), body.size()) << c.name;
        }
        if (c.failed) {
            EXPECT_TRUE(out.failed) << c.name;
        } else if (c.whole) {
            EXPECT_FALSE(out.failed) << c.name;
        }
        // The network layer may lose what was still on its way when the connection broke:
        // each request asks from the byte that did arrive, never from one before.
        if (c.requests > 0) {
            EXPECT_EQ(server.requests.size(), c.requests) << c.name;
        } else {
            EXPECT_GT(server.requests.size(), 2) << c.name;
        }
        EXPECT_EQ(server.requests.value(0), "/f") << c.name;
        qint64 reached = 0;
        for (qsizetype i = 1; i < server.requests.size(); ++i) {
            const QByteArray &r = server.requests.at(i);
            const char *text = r.constData();
            ASSERT_TRUE(r.startsWith("/f bytes=") && r.endsWith('-')) << c.name << ": " << text;
            const qint64 from = r.mid(9, r.size() - 10).toLongLong();
            EXPECT_GT(from, 0) << c.name << ": " << text;
            EXPECT_GE(from, reached) << c.name << ": " << text;
            EXPECT_LT(from, body.size()) << c.name << ": " << text;
            reached = from;
        }
        // The tries after a drop that brought nothing ask for the same byte.
        if (c.failed) {
            EXPECT_EQ(server.requests.mid(1), QList<QByteArray>(3, server.requests.value(1)))
                << c.name;
        }
    }
}

// A certificate authority of the test's own and a server certificate for 127.0.0.1 from it,
// made with openssl at the start.
class HttpsRead : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        const auto run = [this](const QStringList &arguments) {
            QProcess openssl;
            openssl.setWorkingDirectory(dir.path());
            openssl.start(QStringLiteral("openssl"), arguments);
            return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
                   openssl.exitCode() == 0;
        };
        const QStringList curve = {
            QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        ASSERT_TRUE(run(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=Korvel test CA",
                                    "-keyout", "ca.key", "-out", "ca.pem"} +
                        curve))
            << "openssl could not make the authority";
        ASSERT_TRUE(run(QStringList{"req", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                                    "-out", "server.csr"} +
                        curve));
        QFile extensions(dir.filePath(QStringLiteral("server.ext")));
        ASSERT_TRUE(extensions.open(QIODevice::WriteOnly));
        extensions.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
        extensions.close();
        ASSERT_TRUE(
            run({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                 "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.pem"}));
        QFile pem(dir.filePath(QStringLiteral("ca.pem")));
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
        authority = {pem.readAll()};
        ASSERT_EQ(QSslCertificate::fromData(authority.front(), QSsl::Pem).size(), 1);

        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificateChain(
            QSslCertificate::fromPath(dir.filePath(QStringLiteral("server.pem"))));
        QFile key(dir.filePath(QStringLiteral("server.key")));
        ASSERT_TRUE(key.open(QIODevice::ReadOnly));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(tls);
        secure = std::make_unique<TestServer>(std::move(ssl));
        body = randomBytes(300 * 1024);
        Served served;
        served.body = body;
        secure->route("/secret.bin", served);
    }

    QTemporaryDir dir;
    QList<QByteArray> authority; // PEM
    std::unique_ptr<TestServer> secure;
    TestServer plain{std::make_unique<QTcpServer>()};
    QByteArray body;
};

TEST_F(HttpsRead, TheServerIsReadWithItsAuthorityTrustedAndRefusedWithout)
{
    HttpReader::Limits trusting = testLimits();
    trusting.extraAuthorities = authority;
    const ReadOut read = readAll(secure->url("/secret.bin"), trusting);
    EXPECT_TRUE(read.answered);
    EXPECT_TRUE(read.bytes == body) << read.bytes.size() << " bytes";

    const ReadOut refused = readAll(secure->url("/secret.bin"), testLimits());
    EXPECT_FALSE(refused.answered);
    EXPECT_TRUE(refused.bytes.isEmpty());
    // The handshake failed: only the first read's request reached the server.
    EXPECT_EQ(secure->requests, QList<QByteArray>{"/secret.bin"});
}

TEST_F(HttpsRead, ARedirectFromHttpToHttpsIsFollowed)
{
    Served hop;
    hop.location = secure->url("/secret.bin").toEncoded();
    plain.route("/start", hop);
    HttpReader::Limits trusting = testLimits();
    trusting.extraAuthorities = authority;
    const ReadOut read = readAll(plain.url("/start"), trusting);
    EXPECT_TRUE(read.answered);
    EXPECT_TRUE(read.bytes == body) << read.bytes.size() << " bytes";
    EXPECT_EQ(plain.requests, QList<QByteArray>{"/start"});
    EXPECT_EQ(secure->requests, QList<QByteArray>{"/secret.bin"});
}

} // namespace
