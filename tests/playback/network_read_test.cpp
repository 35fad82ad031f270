// Network items with the real engine against a small http server of the test's own: the
// engine reads only through our reader, so a server cannot lead it anywhere Korvel did not
// check (a listening socket, a local file), a playlist from there reaches no local file,
// seeking asks for ranges, relative items of a list from there resolve against its address,
// and a server that goes quiet ends the item.
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/qt_print.h"
#include "support/test_media.h"
#include "support/wait.h"

namespace {

constexpr int kEndTimeoutMs = 20000;

// One answer of the server.
struct Route {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Answers "Range: bytes=N-" with the part from N.
    bool ranges = false;
    // Sends its headers, then nothing, and keeps the connection.
    bool silentAfterHeaders = false;
};

Route served(const QByteArray &body, bool ranges = false)
{
    Route r;
    r.body = body;
    r.ranges = ranges;
    return r;
}

// A tiny http/1.0 server on the test's thread: one request per connection.
class TinyHttpServer {
public:
    TinyHttpServer()
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++connections;
                m_sockets.emplace_back(socket);
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { serve(socket); });
            }
        });
    }

    QByteArray url(const QByteArray &path) const
    {
        return "http://127.0.0.1:" + QByteArray::number(m_server.serverPort()) + path;
    }
    void route(const QByteArray &path, const Route &route) { m_routes[path] = route; }
    void redirect(const QByteArray &path, const QByteArray &location)
    {
        Route r;
        r.status = 302;
        r.headers = {{"Location", location}};
        m_routes[path] = r;
    }
    // The requests in order: "path" or "path bytes=N-".
    QList<QByteArray> requests;
    int connections = 0;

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
        const Route &r = *found;
        QByteArray head;
        QByteArray body = r.body;
        int status = r.status;
        qint64 from = 0;
        if (r.ranges && range.startsWith("bytes=")) {
            from = range.mid(6, range.indexOf('-') - 6).toLongLong();
            status = 206;
            head += "Content-Range: bytes " + QByteArray::number(from) + '-' +
                    QByteArray::number(r.body.size() - 1) + '/' +
                    QByteArray::number(r.body.size()) + "\r\n";
            body = r.body.mid(from);
        }
        if (r.ranges)
            head += "Accept-Ranges: bytes\r\n";
        for (const auto &[name, value] : r.headers)
            head += name + ": " + value + "\r\n";
        socket->write("HTTP/1.0 " + QByteArray::number(status) + " X\r\n" + head);
        if (r.silentAfterHeaders) {
            socket->write("Content-Type: audio/mpeg\r\n\r\n");
            return;
        }
        socket->write("Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_pending;
    QHash<QByteArray, Route> m_routes;
};

// Whether anything of this process listens on the UDP port now.
bool udpPortOpen(int port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 1 && fields.at(1).endsWith(needle))
            return true;
    }
    return false;
}

class NetworkReadTest : public testing::Test {
protected:
    NetworkReadTest()
    {
        VlcPlayerAssembly::Options options{.headless = true};
        options.limits.networkWait = std::chrono::milliseconds(2000);
        options.limits.stallWait = std::chrono::milliseconds(2000);
        // Less than the longer clip below, so that a seek far into it needs a new request.
        options.networkRead.bufferBytes = 128 * 1024;
        parts = std::make_unique<VlcPlayerAssembly>(options);
        ends = std::make_unique<QSignalSpy>(&parts->player(), &Player::endOfStream);
        QObject::connect(&parts->player(), &Player::started,
                         [this] { played << parts->player().nowPlaying(); });
        wav = QFile::encodeName(media.make(QStringLiteral("wav"), QStringLiteral("tone"), 0.4));
        QFile file(QString::fromUtf8(wav));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        wavBytes = file.readAll();
    }

    // Plays a local playlist that lists these addresses to its end; its result.
    int playList(const QStringList &items)
    {
        ends->clear();
        played.clear();
        const QString list = media.makePlaylist(QStringLiteral("list%1.asx").arg(++lists), items);
        parts->player().setFileName(list);
        if (!ends->wait(kEndTimeoutMs))
            return -1;
        return ends->last().at(0).toInt();
    }

    TestMediaFolder media;
    TinyHttpServer server;
    std::unique_ptr<VlcPlayerAssembly> parts;
    std::unique_ptr<QSignalSpy> ends;
    QStringList played;
    QByteArray wav, wavBytes;
    int lists = 0;
};

TEST_F(NetworkReadTest, KorvelFollowsAtMostFiveRedirectsAndOnlyToHttp)
{
    server.route("/tone.wav", served(wavBytes));
    for (int i = 1; i <= 6; ++i)
        server.redirect("/hop" + QByteArray::number(i),
                        i == 6 ? QByteArray("/tone.wav") : "/hop" + QByteArray::number(i + 1));
    const struct {
        const char *name;
        QByteArray location; // where /start leads
        int result;
    } cases[] = {
        {"five redirects", server.url("/hop3"), 0},
        {"six redirects", server.url("/hop2"), 1},
        {"to a local file", "file://" + wav, 1},
        {"to /etc/passwd", "file:///etc/passwd", 1},
        {"to a listening socket", "udp://@:5006", 1},
        {"to a pipe through another access", "avio://file:" + wav, 1},
        {"to ftp", "ftp://127.0.0.1/tone.wav", 1},
    };
    bool listened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { listened = listened || udpPortOpen(5006); });
    watch.start(20);
    for (const auto &c : cases) {
        server.redirect("/start", c.location);
        EXPECT_EQ(playList({QString::fromUtf8(server.url("/start"))}), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_TRUE(played.isEmpty()) << c.name << ": " << played.join(' ').toStdString();
            EXPECT_TRUE(parts->player().message().contains(QStringLiteral("再生できません")))
                << c.name;
        }
    }
    EXPECT_FALSE(listened) << "a redirect made the engine listen on udp port 5006";
}

// libVLC's mmsh reader follows a server's redirect to any address (udp://@:5007 had it
// listen there), its mms reader falls back to mmsh, and its rtsp readers ask for the
// stream on UDP ports of their own: none of them is handed an address.
TEST_F(NetworkReadTest, MmsMmshAndRtspAreRefusedBeforeAnythingConnects)
{
    server.redirect("/x", "udp://@:5007");
    bool listened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { listened = listened || udpPortOpen(5007); });
    watch.start(20);
    const QByteArray hostPort = server.url("").mid(int(std::strlen("http://")));
    for (const char *scheme : {"mmsh", "mms", "rtsp"}) {
        const QString address = QString::fromLatin1(scheme) + "://" + hostPort + "/x";
        EXPECT_EQ(playList({address}), 1) << scheme;
        EXPECT_TRUE(parts->player().message().contains(QStringLiteral("開けない種類のアドレス")))
            << scheme << ": " << parts->player().message().toStdString();
    }
    QTest::qWait(100);
    EXPECT_EQ(server.connections, 0);
    EXPECT_FALSE(listened) << "the engine listened on udp port 5007";
}

TEST_F(NetworkReadTest, APlaylistFromTheNetworkPlaysItsRelativeItemsButNoLocalFile)
{
    server.route("/music/tone.wav", served(wavBytes));
    server.route("/music/list.m3u", served("#EXTM3U\nfile://" + wav + "\n" + wav + "\ntone.wav\n"));
    EXPECT_EQ(playList({QString::fromUtf8(server.url("/music/list.m3u"))}), 0);
    EXPECT_EQ(played, QStringList({QString::fromUtf8(server.url("/music/tone.wav"))}))
        << "the local file was opened from a playlist on the network";
    EXPECT_TRUE(server.requests.contains("/music/tone.wav"));

    // Only local items: the entry says which rule refused them.
    server.route("/music/local.m3u", served("#EXTM3U\nfile://" + wav + "\n"));
    EXPECT_EQ(playList({QString::fromUtf8(server.url("/music/local.m3u"))}), 1);
    EXPECT_TRUE(played.isEmpty());
    EXPECT_TRUE(parts->player().message().contains(
        QStringLiteral("ネットワーク上の再生リストからはこのコンピューターのファイルを開けません")))
        << parts->player().message().toStdString();
}

// The engine resolves the items of a list it reads through our reader against a base of its
// own without a path: they still resolve against the address the list was read from.
TEST_F(NetworkReadTest, RelativeItemsOfANetworkListResolveAgainstWhereItWasRead)
{
    TinyHttpServer other;
    for (const char *path : {"/a/x.wav", "/a/b/y.wav", "/z.wav"})
        server.route(path, served(wavBytes));
    other.route("/o.wav", served(wavBytes));
    server.route("/a/b/list.m3u",
                 served("#EXTM3U\n../x.wav\n./y.wav\n/z.wav\n" + other.url("/o.wav") + "\n"));
    EXPECT_EQ(playList({QString::fromUtf8(server.url("/a/b/list.m3u"))}), 0);
    EXPECT_EQ(played, QStringList({QString::fromUtf8(server.url("/a/x.wav")),
                                   QString::fromUtf8(server.url("/a/b/y.wav")),
                                   QString::fromUtf8(server.url("/z.wav")),
                                   QString::fromUtf8(other.url("/o.wav"))}));
}

// An adaptive-streaming manifest has the engine fetch its parts itself, from whatever they
// name: such an item never reaches it.
TEST_F(NetworkReadTest, AStreamingManifestIsNotHandedToTheEngine)
{
    server.route("/tone.wav", served(wavBytes));
    server.route("/live.m3u8", served("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nudp://@:5008\n"
                                      "#EXTINF:1,\nfile://" +
                                      wav + "\n#EXTINF:1,\n/tone.wav\n#EXT-X-ENDLIST\n"));
    server.route("/live.mpd",
                 served("<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\">"
                        "<BaseURL>udp://@:5008</BaseURL></MPD>\n"));
    bool listened = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The engine listens on its default port when the address it follows names none.
        listened = listened || udpPortOpen(5008) || udpPortOpen(1234);
    });
    watch.start(20);
    for (const char *path : {"/live.m3u8", "/live.mpd"}) {
        EXPECT_EQ(playList({QString::fromUtf8(server.url(path))}), 1) << path;
        EXPECT_TRUE(played.isEmpty()) << path << ": " << played.join(' ').toStdString();
    }
    EXPECT_FALSE(server.requests.contains("/tone.wav"));
    EXPECT_FALSE(listened) << "the engine followed a manifest to a udp address";
}

TEST_F(NetworkReadTest, SeekingAsksForARangeWhereTheServerOffersThem)
{
    // Longer than all the engine reads ahead of itself (16 MiB), so that a seek near its end
    // leaves what has been read.
    const QByteArray longWav =
        QFile::encodeName(media.make(QStringLiteral("wav"), QStringLiteral("long"), 200.0));
    QFile file(QString::fromUtf8(longWav));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    server.route("/long.wav", served(file.readAll(), true));
    QSignalSpy starts(&parts->player(), &Player::started);
    parts->player().setFileName(media.makePlaylist(QStringLiteral("seek.asx"),
                                                   {QString::fromUtf8(server.url("/long.wav"))}));
    ASSERT_TRUE(starts.wait(kEndTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return parts->engine().isSeekable(); }, 5000));
    parts->player().setPositionMs(198000);
    EXPECT_TRUE(waitUntil(
        [&] {
            for (const QByteArray &r : server.requests) {
                if (r.startsWith("/long.wav bytes=") && !r.endsWith("bytes=0-"))
                    return true;
            }
            return false;
        },
        5000))
        << server.requests.join(", ").toStdString();
    ASSERT_TRUE(!ends->isEmpty() || ends->wait(kEndTimeoutMs));
    EXPECT_EQ(ends->last().at(0).toInt(), 0);
}

TEST_F(NetworkReadTest, AServerThatSendsHeadersThenNothingEndsTheItemAndStopsAtOnce)
{
    Route quiet;
    quiet.silentAfterHeaders = true;
    server.route("/quiet.mp3", quiet);
    EXPECT_EQ(playList({QString::fromUtf8(server.url("/quiet.mp3"))}), 1);
    EXPECT_FALSE(parts->player().message().isEmpty());

    // Stopped while the engine waits for bytes: the stop returns and the next file plays.
    ends->clear();
    parts->player().setFileName(media.makePlaylist(QStringLiteral("quiet.asx"),
                                                   {QString::fromUtf8(server.url("/quiet.mp3"))}));
    QTest::qWait(300);
    parts->player().stop();
    parts->player().setFileName(QString::fromUtf8(wav));
    ASSERT_TRUE(ends->wait(kEndTimeoutMs));
    EXPECT_EQ(ends->last().at(0).toInt(), 0);
}

} // namespace
