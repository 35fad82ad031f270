// Endless play over playlists that are too large, for a minute and more: the real program
// (started as korvel starts) on a PulseAudio server of its own (a null sink) plays a playlist
// of two entries again and again, a short local file and a list.
//
//   nested: the list is a .ram naming one list on a small http server of the bench's own (on
//           a thread of its own), which lists LISTS lists of ITEMS items each, every one of
//           them made as it is asked for; the items themselves are not found (404).
//   long:   the list is a local .ram of ITEMS addresses, under the size at which a list is
//           refused unread (the engine lists only whole addresses of a .ram).
//
//   korvel_bench_lists nested|long [SECONDS] [LISTS] [ITEMS]
//       (defaults: 75 s; nested 10000 lists of 10000 items; long 250000 addresses)
//
// Before the first entry starts, the resident memory is read as the idle figure; then every
// second. A timer on the UI thread that should fire every 10 ms shows the longest the thread
// was held. Each second is written to stderr; the table rows to stdout.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QListView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "bench_sound_server.h"
#include "bench_util.h"
#include "main_window/qt/form1.h"
#include "main_window/qt/korvel_app.h"
#include "playback/player.h"
#include "support/test_media.h"

namespace {

// Serves /top.m3u (lists lists), /l/N.m3u (items items each) and 404 for anything else, on
// 127.0.0.1, from a thread of its own so that the UI thread's stalls do not slow it.
class ListServer : public QThread {
public:
    ListServer(int lists, int items) : m_lists(lists), m_items(items) {}
    ~ListServer() override
    {
        quit();
        wait();
    }
    // The port once listening; 0 on failure.
    int startAndWaitForPort()
    {
        start();
        while (m_port.load() < 0)
            QThread::msleep(5);
        return m_port.load();
    }
    int served() const { return m_served.load(); }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0)) {
            m_port = 0;
            return;
        }
        const QByteArray base = "http://127.0.0.1:" + QByteArray::number(server.serverPort());
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, base] {
                    QByteArray &request = m_requests[socket];
                    request += socket->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QByteArray path = request.split(' ').value(1);
                    m_requests.remove(socket);
                    answer(socket, base, path);
                });
            }
        });
        m_port = server.serverPort();
        exec();
    }

private:
    void answer(QTcpSocket *socket, const QByteArray &base, const QByteArray &path)
    {
        ++m_served;
        QByteArray body;
        if (path == "/top.m3u") {
            body = "#EXTM3U\n";
            for (int i = 0; i < m_lists; ++i)
                body += base + "/l/" + QByteArray::number(i) + ".m3u\n";
        } else if (path.startsWith("/l/") && path.endsWith(".m3u")) {
            const QByteArray list = path.mid(3, path.size() - 7);
            body = "#EXTM3U\n";
            for (int i = 0; i < m_items; ++i)
                body += base + "/i/" + list + "/" + QByteArray::number(i) + ".mp3\n";
        }
        const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: audio/x-mpegurl\r\n" +
                      "Content-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    const int m_lists;
    const int m_items;
    std::atomic<int> m_port{-1};
    std::atomic<int> m_served{0};
    QHash<QTcpSocket *, QByteArray> m_requests;
};

} // namespace

int main(int argc, char **argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray("nested");
    if (mode != "nested" && mode != "long") {
        std::fprintf(stderr, "usage: korvel_bench_lists nested|long [SECONDS] [LISTS] [ITEMS]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 75.0;
    const int lists = argc > 3 ? std::atoi(argv[3]) : 10000;
    const int items = argc > 4 ? std::atoi(argv[4]) : (mode == "long" ? 250000 : 10000);
    // runKorvel reads the program's own arguments: it is given none.
    int korvelArgc = 1;

    QTemporaryDir dir;
    const QString root = dir.path();
    qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + root + "/native"));
    qputenv("QT_QPA_PLATFORM", "xcb");

    std::unique_ptr<ListServer> server;
    std::unique_ptr<TestMediaFolder> media;
    std::unique_ptr<bench::SoundServer> sound;
    double idleMb = 0;
    std::vector<double> rss;
    long long lastBeat = 0;
    long long longestStallNs = 0;
    std::vector<double> stallsMs; // every hold over 50 ms
    int ends = 0;
    int failed = 0;
    int status = 0;
    bool running = false;

    const int exitCode = runKorvel(korvelArgc, argv, [&](QWidget *window) {
        auto *form1 = static_cast<Form1 *>(window);
        sound = std::make_unique<bench::SoundServer>();
        if (!sound->start(root, bench::SoundServer::Sink::Null)) {
            status = 2;
            QTimer::singleShot(0, qApp, &QApplication::quit);
            return;
        }
        media = std::make_unique<TestMediaFolder>();
        QString list;
        if (mode == "nested") {
            server = std::make_unique<ListServer>(lists, items);
            const int port = server->startAndWaitForPort();
            if (port == 0) {
                std::fprintf(stderr, "the list server could not listen\n");
                status = 2;
                QTimer::singleShot(0, qApp, &QApplication::quit);
                return;
            }
            list = media->writeFile(QStringLiteral("nested.ram"),
                                    "http://127.0.0.1:" + QByteArray::number(port) + "/top.m3u\n");
        } else {
            QByteArray lines;
            lines.reserve(qsizetype(items) * 16);
            for (int i = 0; i < items; ++i)
                lines += "http://h/" + QByteArray::number(i) + "\n";
            list = media->writeFile(QStringLiteral("long.ram"), lines);
        }
        form1->module1().ListAddFile(
            media->make(QStringLiteral("mp3"), QStringLiteral("short"), 0.6, QSize(320, 240)));
        form1->module1().ListAddFile(list);

        Player *player = &form1->player();
        QObject::connect(player, &Player::endOfStream, [&](int result) {
            ++ends;
            failed += result != 0;
        });

        auto *heartbeat = new QTimer(window);
        heartbeat->setTimerType(Qt::PreciseTimer);
        heartbeat->setInterval(10);
        QObject::connect(heartbeat, &QTimer::timeout, [&] {
            const long long now = bench::monotonicNs();
            if (running && lastBeat > 0) {
                const long long held = now - lastBeat;
                longestStallNs = std::max(longestStallNs, held);
                if (held > 50'000'000)
                    stallsMs.push_back(double(held) / 1e6);
            }
            lastBeat = now;
        });
        heartbeat->start();

        auto *sampler = new QTimer(window);
        sampler->setInterval(1000);
        QObject::connect(sampler, &QTimer::timeout, [&] {
            const double mb = bench::procStatusMb(0, "VmRSS");
            rss.push_back(mb);
            std::fprintf(stderr,
                         "%3zu s: resident %6.1f MB, %d ends (%d failed), longest hold %.0f ms\n",
                         rss.size(), mb, ends, failed, double(longestStallNs) / 1e6);
            if (double(rss.size()) >= seconds)
                QApplication::quit();
        });

        // Started as the user does: a double-click on the first row, once the window is idle.
        auto *list1 = form1->findChild<QListView *>(QStringLiteral("List1"));
        QTimer::singleShot(1500, list1, [&, list1, sampler] {
            idleMb = bench::procStatusMb(0, "VmRSS");
            running = true;
            lastBeat = 0;
            sampler->start();
            const QModelIndex first = list1->model()->index(0, 0);
            list1->setCurrentIndex(first);
            emit list1->doubleClicked(first);
        });
    });
    const int requests = server ? server->served() : 0;
    server.reset();
    sound.reset();
    if (status != 0 || exitCode != 0)
        return status != 0 ? status : exitCode;
    if (rss.empty())
        return 1;

    const double peak = *std::max_element(rss.begin(), rss.end());
    const std::string what = mode == "nested" ? bench::fmt("%.0f network lists of ", lists) +
                                                    bench::fmt("%.0f items", items)
                                              : bench::fmt("a local list of %.0f addresses", items);
    const std::string run = bench::fmt("%.0f s, ", double(rss.size())) +
                            bench::fmt("%.0f ends", ends) + bench::fmt(" (%.0f failed)", failed) +
                            (mode == "nested" ? bench::fmt(", %.0f http requests", requests) : "");
    bench::row("lists (" + what + "): resident memory above idle, at its most",
               {peak - idleMb, peak - idleMb, peak - idleMb}, "MB", 100,
               bench::fmt("idle %.0f MB, ", idleMb) +
                   bench::fmt("at the end %.0f MB; ", rss.back()) + run,
               1);
    bench::row(
        "lists (" + what + "): longest hold of the UI thread",
        {double(longestStallNs) / 1e6, double(longestStallNs) / 1e6, double(longestStallNs) / 1e6},
        "ms", 200,
        bench::fmt("%.0f holds over 50 ms", double(stallsMs.size())) +
            (stallsMs.empty() ? std::string()
                              : bench::fmt(", median %.0f ms", bench::stats(stallsMs).median)),
        1);
    return 0;
}
