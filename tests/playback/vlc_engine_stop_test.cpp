// The engine's players with the real engine, headless: stopped away from the UI thread, and
// what they tell of an item before it plays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "playback/vlc/vlc_engine.h"
#include "support/test_media.h"
#include "support/wait.h"

namespace {

// Counts every report of the engine.
struct CountingListener : MediaEngineListener {
    void onPlaying() override { ++reports; }
    void onStreamFound(bool) override { ++reports; }
    void onVideoOutputs(int) override { ++reports; }
    void onPictureInPlace() override { ++reports; }
    void onClockTicked(qint64) override { ++reports; }
    void onLengthKnown(qint64) override { ++reports; }
    void onSeekableChanged(bool) override { ++reports; }
    void onEnded() override
    {
        ++reports;
        ++ended;
    }
    void onError() override { ++reports; }
    void onListed(quint64, const ItemEnd &) override { ++reports; }
    void onStreamLost() override { ++reports; }
    void onSoundServer(SoundServer) override {}
    void onSoundOutput(bool) override {}
    int reports = 0;
    int ended = 0;
};

// A pipe nobody writes to holds the engine's input thread in its open for as long, and stopping
// the player waits for that thread: the stop is handed over, the caller goes on, the next
// item plays on another player, and only a bounded number of players may wait to be stopped.
TEST(VlcEngineStop, PlayersStuckInTheEngineHoldNeitherTheCallerNorTheNextItem)
{
    QTemporaryDir dir;
    TestMediaFolder media;
    const QString clip = media.make(QStringLiteral("mp3"), QStringLiteral("clip"), 0.5);
    // The engine's own file access opens a pipe without waiting; the one it reaches through
    // libavformat waits in open() and cannot be interrupted. Our readers never hand it such an
    // address (a redirect could once lead it there), so it is handed over directly here.
    VlcEngine::Options options{.headless = true};
    options.mediaFor = [](libvlc_instance_t *instance, const MediaAddress &item) {
        const QByteArray bytes = item.kind == MediaAddress::Kind::Local
                                     ? QFile::encodeName(item.text)
                                     : item.text.toUtf8();
        return item.kind == MediaAddress::Kind::Local
                   ? libvlc_media_new_path(instance, bytes.constData())
                   : libvlc_media_new_location(instance, bytes.constData());
    };
    VlcEngine engine(options);
    CountingListener heard;
    engine.setListener(&heard);
    engine.prepare();
    const auto item = [](const QString &path) {
        return MediaAddress{MediaAddress::Kind::Local, path};
    };
    const auto stuck = [](const QString &pipe) {
        return MediaAddress{MediaAddress::Kind::Network, QStringLiteral("avio://file:") + pipe};
    };

    QStringList pipes;
    const auto openStuck = [&] {
        const QString pipe = dir.filePath(QStringLiteral("stuck%1.mp3").arg(pipes.size()));
        if (mkfifo(QFile::encodeName(pipe).constData(), 0600) != 0)
            return false;
        pipes << pipe;
        if (!engine.open(stuck(pipe), SoundRoute::Engine, true, 0))
            return false;
        QTest::qWait(300); // the engine's input thread gets into its open of the pipe
        engine.stop();
        return true;
    };
    ASSERT_TRUE(openStuck());
    EXPECT_EQ(engine.playersStopping(), 1);
    // Meanwhile the next item plays to its end on a player of its own.
    ASSERT_TRUE(engine.open(item(clip), SoundRoute::Engine, true, 0));
    ASSERT_TRUE(waitUntil([&] { return heard.ended > 0; }, 10000));
    engine.stop();

    // More stuck ones are handed over until no more may wait; then nothing more is opened.
    while (openStuck())
        ASSERT_LE(pipes.size(), VlcRetiredPlayers::kMaxWaiting + 1);
    EXPECT_EQ(engine.playersStopping(), VlcRetiredPlayers::kMaxWaiting);
    EXPECT_FALSE(engine.open(item(clip), SoundRoute::Engine, true, 0));

    // Writers free them; what the stuck players report on their way out reaches no one.
    heard = {};
    for (const QString &pipe : pipes)
        ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
    ASSERT_TRUE(waitUntil([&] { return engine.playersStopping() == 0; }, 20000));
    QTest::qWait(100);
    EXPECT_EQ(heard.reports, 0);
    ASSERT_TRUE(engine.open(item(clip), SoundRoute::Engine, true, 0));
    ASSERT_TRUE(waitUntil([&] { return heard.ended > 0; }, 10000));
    for (const QString &pipe : pipes)
        ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
    engine.stop();
    EXPECT_TRUE(engine.waitPlayersStopped(std::chrono::milliseconds(scaled(20000))));
}

} // namespace

// An MPEG program stream tells the engine its picture's size only as it starts to play; the
// size must be known as its video output comes, for the picture to be drawn at its scale.
TEST(VlcEngineSize, AnMpegProgramStreamsPictureSizeIsKnownAsItsOutputComes)
{
    TestMediaFolder media;
    const struct {
        const char *ext;
        QSize size;
    } cases[] = {{"mpg", QSize(320, 176)}, {"mp4", QSize(320, 176)}, {"m1v", QSize(352, 240)}};
    for (const auto &c : cases) {
        const QString clip =
            media.make(QString::fromLatin1(c.ext), QStringLiteral("sized"), 3.0, c.size);
        struct SizeAtOutput : CountingListener {
            VlcEngine *engine = nullptr;
            QSize atOutput;
            bool seen = false;
            bool ticked = false; // the clock moved before the output came
            void onVideoOutputs(int count) override
            {
                if (count > 0 && !seen) {
                    seen = true;
                    atOutput = engine->videoSize();
                }
            }
            void onClockTicked(qint64 ms) override { ticked = ticked || (ms > 0 && !seen); }
        } heard;
        VlcEngine engine(VlcEngine::Options{.headless = true});
        heard.engine = &engine;
        engine.setListener(&heard);
        engine.prepare();
        ASSERT_TRUE(
            engine.open(MediaAddress{MediaAddress::Kind::Local, clip}, SoundRoute::Engine, true, 0))
            << c.ext;
        ASSERT_TRUE(waitUntil([&] { return heard.seen; }, 10000)) << c.ext;
        EXPECT_EQ(heard.atOutput, c.size) << c.ext;
        EXPECT_FALSE(heard.ticked) << c.ext;
        engine.stop();
    }
}
