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
#include "player_test_fixture.h"

using namespace player_test;

namespace {

using namespace std::chrono_literals;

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

// What a playlist listed is read away from the UI thread and comes later: an answer for an
// item that no longer plays is dropped, and the entry goes on with the answer for its own.
TEST_F(PlayerRules, AListReadLateCountsOnlyForTheItemThatAskedForIt)
{
    engine.holdLists = true;
    const QString first = file("first.m3u");
    const QString second = file("second.m3u");
    const QString wrong = file("wrong.mp3");
    const QString right = file("right.mp3");
    const auto listing = [](const QString &item) {
        return ItemEnd{{QUrl::fromLocalFile(item).toEncoded()}, 1, false};
    };

    player.setFileName(first);
    engine.listener->onEnded();
    engine.listener->onEnded(); // told again while the answer is on its way
    ASSERT_EQ(engine.listAsks.size(), 1u) << "one reading for one end";
    const quint64 stale = engine.listAsks[0];
    // Another file is chosen before the first one's list has been read.
    player.setFileName(second);
    engine.listener->onEnded();
    ASSERT_EQ(engine.listAsks.size(), 2u);
    const quint64 current = engine.listAsks[1];

    const int openedBefore = int(engine.opened.size());
    engine.listener->onListed(stale, listing(wrong));
    EXPECT_EQ(engine.opened.size(), openedBefore) << "the first file's list is old";
    engine.listener->onListed(current, listing(right));
    ASSERT_EQ(engine.opened.size(), openedBefore + 1);
    EXPECT_EQ(engine.opened.last(), right);
    // Told twice, the answer ends the list once.
    engine.listener->onListed(current, listing(wrong));
    EXPECT_EQ(engine.opened.last(), right);
    engine.starts();
    EXPECT_EQ(player.nowPlayingText(), QStringLiteral("再生中: right.mp3（second.m3u）"));

    // An answer that comes after a stop starts nothing.
    player.setFileName(first);
    engine.listener->onEnded();
    player.stop();
    const QSignalSpy ends(&player, &Player::ended);
    engine.listener->onListed(engine.listAsks.back(), listing(right));
    EXPECT_EQ(engine.opened.last(), first);
    EXPECT_EQ(ends.count(), 0);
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

    // An MPEG program stream tells its picture's size only once pictures are decoded: it is
    // looked for again as the clock ticks, and then the picture is fitted.
    player.setDisplaySize(DisplaySize::Default);
    player.setViewSize({521, 408});
    engine.picture = QSize();
    engine.listener->onVideoOutputs(1);
    EXPECT_DOUBLE_EQ(engine.scale, 1.0) << "size not known yet";
    engine.listener->onClockTicked(40);
    EXPECT_DOUBLE_EQ(engine.scale, 1.0);
    engine.picture = QSize(640, 360);
    engine.listener->onClockTicked(80);
    EXPECT_DOUBLE_EQ(engine.scale, 0.0) << "fitted once the size is known";

    // The next such stream in endless play keeps the fit it inherits until its size is
    // known, rather than showing its first frames at its own size and then fitted.
    engine.listener->onVideoOutputs(0);
    EXPECT_DOUBLE_EQ(engine.scale, 1.0) << "no picture: the size's own";
    engine.scale = 0.0; // as the last picture left it
    engine.picture = QSize();
    engine.listener->onVideoOutputs(1);
    EXPECT_DOUBLE_EQ(engine.scale, 0.0) << "size not known yet: the scale stays";
    engine.picture = QSize(320, 240);
    engine.listener->onClockTicked(40);
    EXPECT_DOUBLE_EQ(engine.scale, 1.0) << "a smaller picture at its own size once known";

    // Its first frame stands until the item plays: the size is asked for again shortly,
    // without waiting for the clock.
    engine.picture = QSize();
    engine.listener->onVideoOutputs(1);
    engine.picture = QSize(1280, 720);
    QTest::qWait(100);
    EXPECT_DOUBLE_EQ(engine.scale, 0.0) << "fitted before the clock ticks";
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
