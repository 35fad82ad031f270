// The player's own rules over a fake engine: pause, seeking by steps, volume and mute, the
// engine's sound output, whether an item showed anything, what the line names, the display
// size, and how an end is told.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTest>
#include <QUrl>

#include "platform/platform_error.h"
#include "playback/player.h"
#include "support/qt_print.h"
#include "support/wait.h"

namespace {

using namespace std::chrono_literals;

class FakeMediaEngine : public MediaEnginePort {
public:
    void setListener(MediaEngineListener *l) override { listener = l; }
    void prepare() override { ++prepares; }
    bool open(const MediaAddress &item, SoundRoute route, bool, qint64 startAtMs) override
    {
        opened << item.text;
        routes.push_back(route);
        startsAt.push_back(startAtMs);
        return true;
    }
    bool play() override { return true; }
    void stop() override { ++stops; }
    void setPaused(bool on) override { paused = on; }
    bool canPause() const override { return pausable; }
    qint64 timeMs() const override { return time; }
    qint64 lengthMs() const override { return length; }
    bool isSeekable() const override { return seekable; }
    void setTimeMs(qint64 t) override
    {
        seeks.push_back(t);
        time = t;
    }
    void setPosition(double p) override { share = p; }
    void setVolume(int v, bool m) override
    {
        volume = v;
        muted = m;
        ++volumeCalls;
    }
    void setScale(double s) override { scale = s; }
    QSize videoSize() const override { return picture; }
    SoundServer soundServer() override { return server; }
    void askSoundServer() override { ++asks; }
    bool hasSoundCard() const override { return card; }
    bool setSoundOutput(SoundOutput o) override
    {
        outputs.push_back(o);
        return o == SoundOutput::None || outputOpens;
    }
    void setListLimit(int) override {}
    ItemEnd listedItems() const override { return listed; }
    EngineEvidence evidence() const override { return proof; }
    bool streamReady() const override { return ready; }
    bool streamConnected() const override { return connected; }
    std::chrono::milliseconds streamPending() const override { return 0ms; }
    void discardStream() override {}
    void reconnectStream() override { ++reconnects; }

    // The item opened last starts playing with one stream found in it.
    void starts(bool video = false)
    {
        listener->onStreamFound(video);
        listener->onPlaying();
    }

    MediaEngineListener *listener = nullptr;
    int prepares = 0;
    QStringList opened;
    std::vector<SoundRoute> routes;
    std::vector<qint64> startsAt;
    bool ready = false;
    int stops = 0;
    bool paused = false;
    bool pausable = true;
    qint64 time = 0;
    qint64 length = 0;
    bool seekable = true;
    std::vector<qint64> seeks;
    double share = -1;
    int volume = -1;
    bool muted = false;
    int volumeCalls = 0;
    double scale = -1;
    QSize picture;
    SoundServer server = SoundServer::Answers;
    int asks = 0;
    int reconnects = 0;
    bool card = false;
    bool outputOpens = true;
    std::vector<SoundOutput> outputs;
    bool connected = false;
    ItemEnd listed;
    EngineEvidence proof;
};

class PlayerRules : public testing::Test {
protected:
    QString file(const QString &name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("media bytes");
        return path;
    }
    // A file that started playing.
    QString playing(const QString &name = QStringLiteral("a.mpg"))
    {
        const QString path = file(name);
        player.setFileName(path);
        engine.starts();
        return path;
    }

    QTemporaryDir dir;
    FakeMediaEngine engine;
    Player player{engine, Player::Options{}};
};

TEST_F(PlayerRules, StatesFollowTheFileFromLoadedToPausedToStopped)
{
    QSignalSpy paused(&player, &Player::pausedChanged);
    EXPECT_EQ(player.state(), Player::State::Empty);
    player.setFileName(file("a.mpg"));
    EXPECT_EQ(player.state(), Player::State::Opening);
    engine.starts();
    EXPECT_EQ(player.state(), Player::State::Playing);

    player.pause();
    EXPECT_EQ(player.state(), Player::State::Paused);
    EXPECT_TRUE(engine.paused);
    player.play(); // play on a paused file plays it on
    EXPECT_EQ(player.state(), Player::State::Playing);
    EXPECT_FALSE(engine.paused);
    EXPECT_EQ(paused.count(), 2);

    player.pause();
    player.stop();
    EXPECT_EQ(player.state(), Player::State::Stopped);
    EXPECT_FALSE(player.isPaused()) << "a stop ends a pause";
    player.close();
    EXPECT_EQ(player.state(), Player::State::Empty);
}

TEST_F(PlayerRules, PauseNeedsSomethingThatPlaysAndCanPause)
{
    player.pause();
    EXPECT_FALSE(player.isPaused()) << "nothing loaded";
    playing();
    engine.pausable = false;
    player.pause();
    EXPECT_FALSE(player.isPaused()) << "the engine cannot pause it (yet)";
    engine.pausable = true;
    player.pause();
    EXPECT_TRUE(player.isPaused());

    // A new file ends the pause without a word.
    player.setFileName(file("b.mpg"));
    EXPECT_FALSE(player.isPaused());
}

TEST_F(PlayerRules, PlayPauseStartsAStoppedFileThroughThePlayCommandAndPausesAnyOther)
{
    int starts = 0;
    const auto start = [&] { ++starts; };
    player.playPause(start);
    EXPECT_EQ(starts, 1) << "empty counts as stopped: the play command decides";
    playing();
    player.playPause(start);
    EXPECT_TRUE(player.isPaused());
    player.playPause(start);
    EXPECT_FALSE(player.isPaused());
    player.stop();
    player.playPause(start);
    EXPECT_EQ(starts, 2);
}

TEST(PlayerWarmUp, TheEngineIsMadeOnceAfterTheAskingEventAndOnlyWhenThePlayerWarmsUp)
{
    for (const bool warms : {false, true}) {
        SCOPED_TRACE(warms);
        FakeMediaEngine engine;
        Player::Options options;
        options.warmUp = warms;
        Player player(engine, options);
        QCoreApplication::processEvents();
        EXPECT_EQ(engine.prepares, 0) << "nothing is made before a file joins the playlist";
        player.warmUp();
        player.warmUp();
        EXPECT_EQ(engine.prepares, 0) << "the event that asked ends first";
        QCoreApplication::processEvents();
        EXPECT_EQ(engine.prepares, warms ? 1 : 0);
    }
}

struct KeyCase {
    const char *name;
    PlayerKeyAction action;
    bool repeat;
    bool pausedAfter;
    bool mutedAfter;
    int volumeAfter;
    qint64 timeAfter;
};

class PlayerKeys : public PlayerRules, public testing::WithParamInterface<KeyCase> {};

TEST_P(PlayerKeys, HeldKeysRepeatOnlySeekAndVolume)
{
    const KeyCase &c = GetParam();
    playing();
    engine.length = 60000;
    engine.time = 10000;
    player.setVolume(50);
    player.setMuted(true);
    int starts = 0;
    player.runKey(c.action, c.repeat, [&] { ++starts; });
    EXPECT_EQ(player.isPaused(), c.pausedAfter) << c.name;
    EXPECT_EQ(player.isMuted(), c.mutedAfter) << c.name;
    EXPECT_EQ(player.volume(), c.volumeAfter) << c.name;
    EXPECT_EQ(engine.time, c.timeAfter) << c.name;
    EXPECT_EQ(starts, 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerKeys,
    testing::Values(
        KeyCase{"pause", {PlayerKeyAction::TogglePause}, false, true, true, 50, 10000},
        KeyCase{"held pause", {PlayerKeyAction::TogglePause}, true, false, true, 50, 10000},
        KeyCase{"mute", {PlayerKeyAction::ToggleMute}, false, false, false, 50, 10000},
        KeyCase{"held mute", {PlayerKeyAction::ToggleMute}, true, false, true, 50, 10000},
        // A change of volume is meant to be heard: it ends the mute.
        KeyCase{"louder", {PlayerKeyAction::Volume, 5}, false, false, false, 55, 10000},
        KeyCase{"held quieter", {PlayerKeyAction::Volume, -5}, true, false, false, 45, 10000},
        KeyCase{"held seek", {PlayerKeyAction::Seek, 5000}, true, false, true, 50, 15000}),
    [](const testing::TestParamInfo<KeyCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(PlayerRules, StepsCountFromTheLastTargetWhileTheEngineGetsThereAndStayWithinTheItem)
{
    QSignalSpy seeked(&player, &Player::seeked);
    EXPECT_EQ(player.seekBy(5000), -1) << "nothing runs";
    playing();
    engine.length = 20000;
    engine.time = 1000;
    EXPECT_EQ(player.seekBy(5000), 6000);
    engine.time = 1200; // the engine has not got there yet
    EXPECT_EQ(player.seekBy(5000), 11000);
    EXPECT_EQ(player.seekBy(30000), 20000) << "not past the end";
    EXPECT_EQ(player.seekBy(-60000), 0) << "not before the start";
    EXPECT_EQ(seeked.count(), 4);

    engine.seekable = false;
    EXPECT_EQ(player.seekBy(5000), -1);
    player.setPositionMs(3000);
    EXPECT_EQ(engine.seeks.back(), 0) << "a stream that cannot seek is not moved";
}

// The desktop's media controls move the position while paused: the engine reports no new
// time until it plays on, so the strip hears of it from the move itself.
TEST_F(PlayerRules, AMoveToAPositionTellsTheNewTimeAtOnceEvenWhilePaused)
{
    playing();
    engine.listener->onLengthKnown(20000);
    engine.length = 20000;
    engine.time = 1000;
    player.pause();
    ASSERT_TRUE(player.isPaused());
    QSignalSpy times(&player, &Player::timesChanged);

    player.setPositionMs(8000);
    EXPECT_EQ(engine.seeks.back(), 8000);
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times.at(0).at(0).toLongLong(), 8000);
    EXPECT_EQ(times.at(0).at(1).toLongLong(), 20000);

    player.setPositionMs(90000);
    EXPECT_EQ(engine.seeks.back(), 20000) << "not past the end";
    EXPECT_EQ(times.last().at(0).toLongLong(), 20000);
    EXPECT_TRUE(player.isPaused()) << "a move does not play on";

    // A step right after counts from the position moved to, not from the engine's old time.
    engine.time = 1000;
    player.setPositionMs(8000);
    EXPECT_EQ(player.seekBy(5000), 13000);
    EXPECT_EQ(times.last().at(0).toLongLong(), 13000);
}

TEST_F(PlayerRules, TheSliderMovesByShareAndTellsWhereToInMilliseconds)
{
    QSignalSpy seeked(&player, &Player::seeked);
    player.seekToShare(0.5);
    EXPECT_EQ(engine.share, -1) << "nothing runs";
    playing();
    engine.listener->onLengthKnown(8000);
    player.seekToShare(0.25);
    EXPECT_DOUBLE_EQ(engine.share, 0.25);
    ASSERT_EQ(seeked.count(), 1);
    EXPECT_EQ(seeked.at(0).at(0).toLongLong(), 2000);
}

TEST_F(PlayerRules, VolumeAndMuteAreThePlayersAndAreToldToEachNewItem)
{
    QSignalSpy volumes(&player, &Player::volumeChanged);
    EXPECT_EQ(player.volume(), 100);
    player.setVolume(140);
    EXPECT_EQ(player.volume(), 100) << "clamped";
    EXPECT_EQ(volumes.count(), 0) << "no change, no signal";
    player.setVolume(-3);
    EXPECT_EQ(player.volume(), 0);
    player.setVolume(30);
    player.setMuted(true);
    EXPECT_EQ(engine.volume, 30);
    EXPECT_TRUE(engine.muted);

    // The engine makes its sound output anew for each item.
    const int before = engine.volumeCalls;
    playing();
    EXPECT_GT(engine.volumeCalls, before);
    EXPECT_EQ(engine.volume, 30);
    EXPECT_TRUE(engine.muted);
}

struct OutputCase {
    const char *name;
    bool silent;
    bool streamConnected;
    SoundServer server;
    bool card;
    bool opens;
    std::vector<SoundOutput> set;
    bool noted;
};

class PlayerOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PlayerOutput, TheEnginesOwnOutputIsOneThatAnswersOrNoneWithANote)
{
    const OutputCase &c = GetParam();
    QTemporaryDir dir;
    QFile f(dir.filePath("v.mpg"));
    f.open(QIODevice::WriteOnly);
    f.write("video");
    f.close();
    FakeMediaEngine engine;
    engine.connected = c.streamConnected;
    engine.server = c.server;
    engine.card = c.card;
    engine.outputOpens = c.opens;
    Player::Options options;
    options.silent = c.silent;
    Player player(engine, options);
    player.setFileName(f.fileName());
    EXPECT_EQ(engine.outputs, c.set) << c.name;
    EXPECT_EQ(!player.soundNote().isEmpty(), c.noted) << c.name;

    // Said once only.
    QSignalSpy notes(&player, &Player::soundNoteChanged);
    player.stop();
    player.play();
    EXPECT_EQ(notes.count(), 0) << c.name;
}

using O = SoundOutput;
using S = SoundServer;
INSTANTIATE_TEST_SUITE_P(
    Outputs, PlayerOutput,
    testing::Values(
        OutputCase{"silent", true, false, S::Answers, true, true, {O::None}, false},
        OutputCase{"stream", false, true, S::NotAnswering, false, true, {O::Server}, false},
        OutputCase{"server", false, false, S::Answers, false, true, {O::Server}, false},
        OutputCase{"card", false, false, S::Absent, true, true, {O::Card}, false},
        OutputCase{"nothing", false, false, S::Absent, false, true, {O::None}, true},
        OutputCase{"stuck", false, false, S::NotAnswering, true, true, {O::None}, true},
        OutputCase{"refused", false, false, S::Answers, false, false, {O::Server, O::None}, true}),
    [](const testing::TestParamInfo<OutputCase> &info) { return std::string(info.param.name); });

// How an item came to play on the engine's own output without sound.
enum class Silence { StreamLost, NotAnswering, NotKnownYet };

struct ComebackCase {
    const char *name;
    Silence cause;
};

class PlayerSoundComeback : public testing::TestWithParam<ComebackCase> {};

TEST_P(PlayerSoundComeback, ASilentItemStartsOverWhereItWasHeardOnceTheServerAnswers)
{
    const ComebackCase &c = GetParam();
    QTemporaryDir dir;
    QFile f(dir.filePath("song.mp3"));
    f.open(QIODevice::WriteOnly);
    f.write("sound");
    f.close();
    FakeMediaEngine engine;
    engine.ready = c.cause == Silence::StreamLost;
    engine.server = c.cause == Silence::NotKnownYet    ? SoundServer::Unknown
                    : c.cause == Silence::NotAnswering ? SoundServer::NotAnswering
                                                       : SoundServer::Answers;
    Player::Options options;
    options.soundRetry = 5ms;
    Player player(engine, options);
    QSignalSpy started(&player, &Player::started);
    player.setFileName(f.fileName());
    engine.starts();
    engine.listener->onClockTicked(4200);
    if (c.cause == Silence::StreamLost) {
        ASSERT_EQ(engine.routes.back(), SoundRoute::Stream);
        engine.ready = false; // the stream failed with its server
        engine.listener->onStreamLost();
        engine.starts();
        engine.listener->onClockTicked(4700);
    }
    ASSERT_EQ(engine.routes.back(), SoundRoute::Engine) << c.name;
    ASSERT_EQ(engine.outputs.back(), SoundOutput::None) << c.name;
    // Before the first answer nothing is said yet: it may well be yes.
    EXPECT_EQ(player.soundNote().isEmpty(), c.cause == Silence::NotKnownYet) << c.name;
    ASSERT_TRUE(waitUntil([&] { return engine.asks > 0; })) << c.name;
    const qint64 heard = c.cause == Silence::StreamLost ? 4700 : 4200;
    const int opens = engine.opened.size();

    engine.server = SoundServer::Answers;
    engine.listener->onSoundServer(SoundServer::Answers);
    ASSERT_EQ(engine.opened.size(), opens + 1) << c.name;
    EXPECT_EQ(engine.opened.back(), f.fileName()) << c.name;
    EXPECT_EQ(engine.startsAt.back(), heard) << c.name;
    EXPECT_EQ(engine.outputs.back(), SoundOutput::Server) << c.name;
    EXPECT_TRUE(player.soundNote().isEmpty()) << c.name;
    // Gapless play is asked back for the files after this one.
    EXPECT_GT(engine.reconnects, 0) << c.name;
    // The same item plays on: not a new start, and no further asking.
    engine.starts();
    EXPECT_EQ(started.count(), 1) << c.name;
    const int asks = engine.asks;
    QTest::qWait(40);
    EXPECT_EQ(engine.asks, asks) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Causes, PlayerSoundComeback,
                         testing::Values(ComebackCase{"stream_lost", Silence::StreamLost},
                                         ComebackCase{"not_answering", Silence::NotAnswering},
                                         ComebackCase{"not_known_yet", Silence::NotKnownYet}),
                         [](const testing::TestParamInfo<ComebackCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(PlayerRules, AServerThatStaysAwayIsAskedAFewTimesThenTheItemPlaysOnSilentWithANote)
{
    engine.server = SoundServer::NotAnswering;
    Player::Options options;
    options.soundRetry = 5ms;
    Player retrying(engine, options);
    retrying.setFileName(file("v.mpg"));
    engine.starts();
    const QString first = retrying.soundNote();
    EXPECT_FALSE(first.isEmpty());
    // Every answer is no: the asking stops after a few tries, with a note of its own.
    ASSERT_TRUE(waitUntil([&] {
        if (engine.listener && engine.asks > 0)
            engine.listener->onSoundServer(SoundServer::NotAnswering);
        return retrying.soundNote() != first;
    }));
    EXPECT_TRUE(retrying.soundNote().contains(QStringLiteral("音を出せません")));
    EXPECT_EQ(engine.asks, Player::kSoundTries);
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, Player::kSoundTries) << "asked on after giving up";
    EXPECT_EQ(engine.opened.size(), 1) << "the item was opened again without sound to gain";

    // A pause uses up no tries, and a stop ends the asking.
    retrying.setFileName(file("w.mpg"));
    engine.starts();
    retrying.pause();
    const int asks = engine.asks;
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, asks);
    retrying.stop();
    QTest::qWait(50);
    EXPECT_EQ(engine.asks, asks);
}

struct EvidenceCase {
    const char *name;
    EngineEvidence evidence;
    bool decoded;
};

class PlayerEvidence : public testing::TestWithParam<EvidenceCase> {};

TEST_P(PlayerEvidence, AnItemPlayedWhenItWasHeardOrSeen)
{
    EXPECT_EQ(Player::wasDecoded(GetParam().evidence), GetParam().decoded) << GetParam().name;
}

EngineEvidence with(void (*set)(EngineEvidence &))
{
    EngineEvidence e;
    set(e);
    return e;
}

INSTANTIATE_TEST_SUITE_P(
    Evidence, PlayerEvidence,
    testing::Values(
        EvidenceCase{"nothing", {}, false},
        EvidenceCase{"clock", with([](EngineEvidence &e) { e.clockMoved = true; }), true},
        EvidenceCase{"video", with([](EngineEvidence &e) { e.videoFound = true; }), true},
        EvidenceCase{"stream", with([](EngineEvidence &e) { e.streamFrames = 1; }), true},
        EvidenceCase{"buffers", with([](EngineEvidence &e) { e.playedBuffers = 1; }), true},
        EvidenceCase{"lost", with([](EngineEvidence &e) { e.lostPictures = 1; }), true},
        // A real file tells its length where noise does not...
        EvidenceCase{"length", with([](EngineEvidence &e) { e.lengthMs = 900; }), true},
        // ...but our stream is handed every sample: none means none.
        EvidenceCase{"length in stream", with([](EngineEvidence &e) {
                         e.lengthMs = 900;
                         e.streamRouted = true;
                     }),
                     false}),
    [](const testing::TestParamInfo<EvidenceCase> &info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(PlayerRules, AnItemThatShowedNothingIsLookedAtOnceMoreBeforeItFails)
{
    QSignalSpy ends(&player, &Player::ended);
    playing(QStringLiteral("a.mp3"));
    engine.listener->onEnded();
    EXPECT_EQ(ends.count(), 0) << "the engine counts a little behind";
    engine.proof.playedBuffers = 3;
    ASSERT_TRUE(ends.wait(scaled(2000)));
    EXPECT_TRUE(ends.at(0).at(0).value<EntryEnd>().played());

    playing(QStringLiteral("b.mp3"));
    engine.proof = {};
    engine.listener->onEnded();
    ASSERT_TRUE(ends.wait(scaled(2000)));
    const auto end = ends.at(1).at(0).value<EntryEnd>();
    EXPECT_EQ(end.problem, MediaProblem::NothingDecoded);
    EXPECT_FALSE(end.message.isEmpty());
}

TEST_F(PlayerRules, EndsReportedOverAndOverForOneItemEndItOnce)
{
    // The engine may report an end many times for one item that showed nothing (a stream it
    // cannot peek into): it is looked at once more, and ends once.
    QSignalSpy ends(&player, &Player::ended);
    playing(QStringLiteral("a.mp3"));
    for (int i = 0; i < 50; ++i) {
        engine.listener->onLengthKnown(i % 2 == 0 ? 0 : 3000);
        engine.listener->onEnded();
    }
    ASSERT_TRUE(ends.wait(scaled(2000)));
    QTest::qWait(400); // longer than the second look
    EXPECT_EQ(ends.count(), 1);
    EXPECT_EQ(ends.at(0).at(0).value<EntryEnd>().problem, MediaProblem::NothingDecoded);
}

TEST_F(PlayerRules, AnEndCarriesWhyTheFileCouldNotBePlayed)
{
    QSignalSpy ends(&player, &Player::ended);
    QSignalSpy results(&player, &Player::endOfStream);
    player.setFileName(dir.filePath("gone.mpg"));
    ASSERT_TRUE(ends.wait(scaled(2000)));
    const auto end = ends.at(0).at(0).value<EntryEnd>();
    EXPECT_EQ(end.problem, MediaProblem::Missing);
    EXPECT_EQ(end.message, player.message());
    EXPECT_EQ(results.at(0).at(0).toInt(), 1);
}

TEST_F(PlayerRules, TheLineNamesWhatPlaysAndWhetherItIsPaused)
{
    const QString path = file("a b.mpg");
    player.setFileName(path);
    EXPECT_EQ(player.nowPlayingText(), QString()) << "nothing of it started yet";
    engine.starts();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: a b.mpg"));
    player.pause();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("一時停止中: a b.mpg"));
    player.stop();
    EXPECT_EQ(player.nowPlayingText(), QString());

    // A playlist's item is named with the playlist.
    const QString list = file("l.asx");
    const QString item = file("song.mp3");
    player.setFileName(list);
    engine.listed = {{QUrl::fromLocalFile(item).toEncoded()}, 1, false};
    engine.listener->onEnded();
    engine.listed = {};
    engine.starts();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: song.mp3（l.asx）"));
}

TEST_F(PlayerRules, DisplaySizesScaleThePictureAndOnlyCrossingFullScreenIsTold)
{
    QSignalSpy full(&player, &Player::fullScreenChanged);
    player.setDisplaySize(DisplaySize::Double);
    EXPECT_DOUBLE_EQ(engine.scale, 2.0);
    player.setDisplaySize(DisplaySize::Half);
    EXPECT_DOUBLE_EQ(engine.scale, 0.5);
    EXPECT_EQ(full.count(), 0);
    player.setDisplaySize(DisplaySize::FullScreen);
    EXPECT_DOUBLE_EQ(engine.scale, 0.0) << "fitted to the screen";
    player.setDisplaySize(DisplaySize::FullScreen);
    player.setDisplaySize(DisplaySize::Default);
    EXPECT_DOUBLE_EQ(engine.scale, 1.0);
    EXPECT_EQ(full.count(), 2);

    EXPECT_THROW(player.setDisplaySize(static_cast<DisplaySize>(4)), PlatformError);
    EXPECT_THROW(player.setDisplaySize(static_cast<DisplaySize>(-1)), PlatformError);
    EXPECT_EQ(player.displaySize(), DisplaySize::Default) << "a refused value changes nothing";
}

TEST_F(PlayerRules, ASizeAtWhichThePictureWouldNotFitShowsItWholeAsLargeAsFits)
{
    const struct {
        DisplaySize size;
        QSize video;
        QSize view;
        double scale;
    } cases[] = {
        {DisplaySize::Default, {640, 360}, {700, 400}, 1.0},
        {DisplaySize::Default, {640, 360}, {520, 400}, 0.0}, // would be cut at the sides
        {DisplaySize::Double, {320, 240}, {640, 480}, 2.0},  // exactly fits
        {DisplaySize::Double, {640, 360}, {900, 620}, 0.0},
        {DisplaySize::Half, {640, 360}, {300, 400}, 0.0},
        {DisplaySize::Half, {640, 360}, {320, 180}, 0.5},
        {DisplaySize::FullScreen, {640, 360}, {100, 100}, 0.0},
        {DisplaySize::Double, {}, {100, 100}, 2.0}, // no picture yet: the size's own
        {DisplaySize::Double, {640, 360}, {}, 2.0}, // no room known yet
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(Player::scaleFor(c.size, c.video, c.view), c.scale)
            << static_cast<int>(c.size) << " " << c.video.width() << "x" << c.video.height()
            << " in " << c.view.width() << "x" << c.view.height();

    // The player tells the engine again when the room or the picture changes.
    player.setViewSize({800, 600});
    player.setDisplaySize(DisplaySize::Double);
    playing();
    engine.picture = QSize(640, 360);
    engine.listener->onVideoOutputs(1);
    EXPECT_DOUBLE_EQ(engine.scale, 0.0);
    player.setViewSize({1400, 800});
    EXPECT_DOUBLE_EQ(engine.scale, 2.0);
    engine.listener->onVideoOutputs(0);
    player.setViewSize({300, 200});
    EXPECT_DOUBLE_EQ(engine.scale, 2.0) << "no picture to fit";
}

} // namespace

namespace {
// An ID3v2.3 tag with a UTF-16 title and, where given, an artist, before some audio bytes.
QByteArray taggedMp3(const QString &title, const QString &artist = QString())
{
    QByteArray frames;
    for (const auto &[id, text] : {std::pair{"TIT2", title}, std::pair{"TPE1", artist}}) {
        if (text.isEmpty())
            continue;
        const QByteArray data =
            "\x01\xff\xfe" +
            QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        const auto n = quint32(data.size());
        frames += QByteArray(id) + char(n >> 24) + char(n >> 16) + char(n >> 8) + char(n) +
                  QByteArray(2, '\0') + data;
    }
    const auto n = quint32(frames.size());
    return QByteArray("ID3\x03\x00\x00", 6) + char((n >> 21) & 0x7f) + char((n >> 14) & 0x7f) +
           char((n >> 7) & 0x7f) + char(n & 0x7f) + frames + "\xff\xfb audio";
}
} // namespace

TEST_F(PlayerRules, TheLineNamesATaggedFileByTitleAndArtistOnceItsTagsAreRead)
{
    const QString path = dir.filePath(QStringLiteral("01.mp3"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(taggedMp3(QStringLiteral("東京タワー"), QStringLiteral("山田 花子")));
    f.close();
    QSignalSpy told(&player, &Player::tagsChanged);
    player.setFileName(path);
    engine.starts();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: 01.mp3")) << "until they are read";
    ASSERT_TRUE(told.wait(scaled(5000)));
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: 東京タワー — 山田 花子"));
    EXPECT_EQ(player.tags().album, QString());
    player.pause();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("一時停止中: 東京タワー — 山田 花子"));
    player.stop();
    EXPECT_TRUE(player.nowPlayingText().isEmpty());
    EXPECT_TRUE(player.tags().isEmpty()) << "nothing plays";
    EXPECT_EQ(told.count(), 2);
}

TEST_F(PlayerRules, TagsReadForAFileThatNoLongerPlaysAreDropped)
{
    const QString first = dir.filePath(QStringLiteral("first.mp3"));
    const QString second = dir.filePath(QStringLiteral("second.mp3"));
    for (const auto &[path, title] :
         {std::pair{first, QStringLiteral("一曲目")}, std::pair{second, QString()}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(title.isEmpty() ? QByteArray("\xff\xfb audio") : taggedMp3(title));
    }
    player.setFileName(first);
    engine.starts();
    // The next file starts before the first one's tags are back.
    player.setFileName(second);
    engine.starts();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: second.mp3"));
    EXPECT_TRUE(player.tags().isEmpty());
}
