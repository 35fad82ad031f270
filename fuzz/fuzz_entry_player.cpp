// One entry and the playlist items it lists, the items chosen by the fuzzer: what may be
// opened, how often, how deep, and that the entry ends once. The engine is a fake; the
// network wait is zero, so that a wait for an answer ends at the next event-loop pass
// instead of in real time.
#include <sys/stat.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "fuzz_check.h"
#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "playback/entry_player.h"

using namespace std::chrono_literals;

namespace {
QTemporaryDir *g_dir = nullptr;
// "$D" in an address stands for the folder of the files below, so that the fuzzer can name
// files that exist.
QByteArray g_dirBytes;
const char *const kFiles[] = {"top.asx", "a.mp3", "b.mpg", "c.wax", "d.au", "e.wma"};

QString keyOf(const MediaAddress &item)
{
    return item.kind == MediaAddress::Kind::Local ? QDir::cleanPath(item.text) : item.text;
}

class FuzzEngine : public EntryEnginePort {
public:
    explicit FuzzEngine(int maxDepth) : m_maxDepth(maxDepth) {}

    void prepare() override
    {
        if (failPrepare)
            throw PlatformError(QStringLiteral("no engine"));
    }
    bool open(const MediaAddress &item, SoundRoute, bool, qint64) override
    {
        // Every item goes through classification and the file check before it gets here.
        FUZZ_CHECK(item.kind != MediaAddress::Kind::Refused);
        FUZZ_CHECK(item.kind != MediaAddress::Kind::LocalFromNetwork);
        // Whatever a playlist from the network leads to, nested lists included, is a
        // network address.
        if (!item.origin.isEmpty())
            FUZZ_CHECK(item.kind == MediaAddress::Kind::Network);
        if (item.kind == MediaAddress::Kind::Local) {
            FUZZ_CHECK(item.text.startsWith(QLatin1Char('/')));
            FUZZ_CHECK(checkMediaFile(item.text) == MediaProblem::None);
        }
        // The item before is let go first.
        FUZZ_CHECK(m_stopped);
        m_stopped = false;
        const QString key = keyOf(item);
        // An address is opened once per entry; again only straight after itself (it moves
        // from our stream to the engine's own output).
        if (key != m_lastKey) {
            FUZZ_CHECK(m_opened.insert(key).second);
            FUZZ_CHECK(static_cast<int>(m_opened.size()) <= listLimit - 1);
        }
        const auto depth = m_depths.find(key);
        m_depth = depth == m_depths.end() ? 0 : depth->second;
        FUZZ_CHECK(m_depth <= m_maxDepth);
        m_lastKey = key;
        m_item = item;
        return openWorks;
    }
    bool play() override { return playWorks; }
    void stop() override { m_stopped = true; }
    // What is opened ahead passes the checks an opened file passes; taken up, it is reported
    // as gone, so that the item is opened as any other and checked there too.
    bool openAhead(const MediaAddress &item) override
    {
        FUZZ_CHECK(item.kind == MediaAddress::Kind::Local);
        FUZZ_CHECK(checkMediaFile(item.text) == MediaProblem::None);
        return true;
    }
    bool takeUpAhead() override { return false; }
    void dropAhead() override {}
    void holdPicture(bool) override {}
    void setPaused(bool) override {}
    void setListLimit(int limit) override { listLimit = limit; }
    bool streamReady() const override { return ready; }
    std::chrono::milliseconds streamPending() const override { return pending; }
    void discardStream() override {}

    /// What the item opened last lists: at most as many as asked for, as the engine reads
    /// them. Notes how deep each address could be at the least.
    ItemEnd lists(const QList<QByteArray> &addresses, int beyond)
    {
        ItemEnd end;
        end.listedTotal = static_cast<int>(addresses.size()) + beyond;
        end.listed = addresses.mid(0, listLimit);
        for (const QByteArray &address : end.listed) {
            const QString key = keyOf(classifyListed(address, m_item));
            const auto it = m_depths.find(key);
            if (it == m_depths.end() || it->second > m_depth + 1)
                m_depths[key] = m_depth + 1;
        }
        return end;
    }
    /// The entry of file starts: every address may be opened again.
    void newEntry(const QString &file)
    {
        m_opened.clear();
        m_depths.clear();
        m_depths[QDir::cleanPath(file)] = 0;
        m_lastKey.clear();
        m_item = {};
        m_depth = 0;
    }

    bool failPrepare = false;
    bool openWorks = true;
    bool playWorks = true;
    bool ready = false;
    std::chrono::milliseconds pending{0};
    int listLimit = 0;

private:
    const int m_maxDepth;
    bool m_stopped = true;
    std::set<QString> m_opened;
    std::map<QString, int> m_depths;
    QString m_lastKey;
    MediaAddress m_item;
    int m_depth = 0;
};

QByteArray consumeAddress(FuzzedDataProvider &fdp)
{
    QByteArray address = QByteArray::fromStdString(fdp.ConsumeRandomLengthString(300));
    return address.replace("$D", g_dirBytes);
}

QString consumeFile(FuzzedDataProvider &fdp)
{
    const size_t pick = fdp.ConsumeIntegralInRange<size_t>(0, std::size(kFiles));
    // One past the files: a path that is not there.
    return pick < std::size(kFiles) ? g_dir->filePath(QLatin1String(kFiles[pick]))
                                    : g_dir->filePath(QStringLiteral("missing.mp3"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Queued reports and timers need an application object; nothing here needs a display.
    static QCoreApplication app(*argc, *argv);
    g_dir = new QTemporaryDir;
    for (const char *name : kFiles) {
        QFile file(g_dir->filePath(QLatin1String(name)));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
    }
    // Files the check refuses: empty, a folder, a pipe.
    QFile(g_dir->filePath(QStringLiteral("empty.mp3"))).open(QIODevice::WriteOnly);
    QDir(g_dir->path()).mkdir(QStringLiteral("sub.mp3"));
    ::mkfifo(QFile::encodeName(g_dir->filePath(QStringLiteral("pipe.mp3"))).constData(), 0600);
    g_dirBytes = localPathBytes(g_dir->path());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider fdp(data, size);
    const EntryPlayer::Limits limits{.maxItems = fdp.ConsumeIntegralInRange(1, 30),
                                     .maxDepth = fdp.ConsumeIntegralInRange(0, 4),
                                     .networkWait = 0ms};
    FuzzEngine engine(limits.maxDepth);
    EntryPlayer entry(engine, limits);
    FUZZ_CHECK(engine.listLimit == limits.maxItems + 1);

    int ends = 0;
    QObject::connect(&entry, &EntryPlayer::endOfStream, [&](int result) {
        ++ends;
        FUZZ_CHECK(result == 0 || result == 1);
        FUZZ_CHECK(!entry.isRunning());
        FUZZ_CHECK((result == 0) == (entry.problem() == MediaProblem::None));
        FUZZ_CHECK(result == 0 || !entry.message().isEmpty());
    });
    const auto start = [&](const QString &path) {
        engine.newEntry(path);
        ends = 0;
        entry.setFileName(path);
    };
    start(consumeFile(fdp));

    for (int step = 0; step < 200 && fdp.remaining_bytes() > 0; ++step) {
        switch (fdp.ConsumeIntegralInRange(0, 13)) {
        case 0: {
            QList<QByteArray> addresses;
            const int count = fdp.ConsumeIntegralInRange(0, 8);
            for (int i = 0; i < count; ++i)
                addresses << consumeAddress(fdp);
            const int beyond = fdp.ConsumeBool() ? 0 : fdp.ConsumeIntegralInRange(0, 40);
            entry.onPlaying();
            entry.onEnded(engine.lists(addresses, beyond));
            break;
        }
        case 1:
            entry.onPlaying();
            break;
        case 2:
            entry.onStreamFound(fdp.ConsumeBool());
            break;
        case 3:
            if (fdp.ConsumeBool())
                entry.onVideoOutputs(fdp.ConsumeIntegralInRange(0, 2));
            else
                entry.onPictureInPlace();
            break;
        case 4:
            entry.onClockTicked(fdp.ConsumeIntegral<qint64>());
            break;
        case 5:
            entry.onEnded({{}, 0, fdp.ConsumeBool()});
            break;
        case 6:
            entry.onError();
            break;
        case 7:
            entry.onStreamLost();
            break;
        case 8:
            entry.stop();
            break;
        case 9:
            // A stopped entry starts afresh; any other ignores the request.
            if (!entry.isRunning() && !entry.fileName().isEmpty()) {
                engine.newEntry(entry.fileName());
                ends = 0;
            }
            entry.play();
            break;
        case 10:
            entry.close();
            FUZZ_CHECK(entry.fileName().isEmpty());
            FUZZ_CHECK(entry.nowPlaying().isEmpty());
            break;
        case 11:
            start(consumeFile(fdp));
            break;
        case 12:
            // The queued failure reports and the network wait.
            QCoreApplication::processEvents();
            break;
        case 13:
            engine.failPrepare = fdp.ConsumeBool();
            engine.openWorks = fdp.ConsumeBool();
            engine.playWorks = fdp.ConsumeBool();
            engine.ready = fdp.ConsumeBool();
            // A tail still sounding: its wait never ends within a run.
            engine.pending = fdp.ConsumeBool() ? 0ms : std::chrono::milliseconds(1h);
            break;
        }
        // An entry ends once per start, and a picture is shown only while it runs.
        FUZZ_CHECK(ends <= 1);
        FUZZ_CHECK(entry.isRunning() || !entry.hasPicture());
    }
    QCoreApplication::processEvents();
    FUZZ_CHECK(ends <= 1);
    return 0;
}
