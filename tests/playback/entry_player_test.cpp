// The rules of one entry (a file, or a playlist file's items) with a fake engine: what is
// opened, in which order, where its sound goes, how a failure is told, and what a stop
// leaves behind.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/platform_error.h"
#include "playback/entry_player.h"
#include "support/qt_print.h"
#include "support/wait.h"
#include "entry_test_fixture.h"

using namespace entry_test;

namespace {

TEST_F(EntryTest, PlaylistItemsPlayInOrderWithNestedListsInTheirPlace)
{
    const QString top = file("top.asx"), inner = file("inner.wax");
    const QString a = file("a.mp3"), b = file("b.mpg"), c = file("c.au");
    entry.setFileName(top);
    lists({uri(a), uri(inner), uri(c)});
    playsThrough();
    lists({uri(b)});
    playsThrough(true);
    EXPECT_TRUE(ends->isEmpty());
    playsThrough();
    EXPECT_EQ(engine.openedTexts(), QStringList({top, a, inner, b, c}));
    ASSERT_EQ(ends->count(), 1);
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(starts->count(), 3); // the playlists themselves never start
    EXPECT_EQ(engine.listLimit, 51);
}

TEST_F(EntryTest, AnItemWhoseClockStandsStillIsPassedOverButAPauseIsNoStall)
{
    const QString list = file("list.asx"), stuck = file("stuck.mpg"), next = file("next.mp3");
    entry.setFileName(list);
    lists({uri(stuck), uri(next)});
    entry.onPlaying();
    entry.onStreamFound(true);
    // Ticking keeps it going; a pause holds the watch however long it lasts.
    for (int t = 1; t <= 4; ++t) {
        entry.onClockTicked(t * 100);
        QTest::qWait(60);
    }
    entry.onPaused(true);
    QTest::qWait(400);
    EXPECT_EQ(engine.openedTexts(), QStringList({list, stuck})) << "paused, not stalled";
    entry.onPaused(false);
    // Then nothing moves: the next item takes over, and the entry still plays.
    ASSERT_TRUE(waitUntil([&] { return engine.openedTexts().size() == 3; }, 2000));
    EXPECT_EQ(engine.openedTexts().last(), next);
    playsThrough();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 0);

    // A file alone that stands still ends as cannot play, saying so.
    entry.setFileName(stuck);
    entry.onPlaying();
    entry.onStreamFound(true);
    ASSERT_TRUE(waitUntil([&] { return ends->count() == 2; }, 2000));
    EXPECT_EQ(lastResult(), 1);
    EXPECT_EQ(entry.problem(), MediaProblem::Stalled);
    EXPECT_TRUE(entry.message().contains(QStringLiteral("再生が進みません")));
}

TEST_F(EntryTest, OnlyLocalFilesAndHttpAddressesAreOpened)
{
    const QString list = file("list.asx"), ok = file("ok.mp3");
    const QString fifo = dir.filePath("pipe.mp3");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QByteArray okBytes = QFile::encodeName(ok);
    const QByteArray fifoBytes = QFile::encodeName(fifo);
    const struct {
        QByteArray address;
        const char *opened; // what the engine is given; null when refused
    } cases[] = {
        {"pulse://", nullptr},
        {"udp://@:5004", nullptr},
        {"avio://file:" + fifoBytes, nullptr},
        {"FILE://" + fifoBytes, nullptr}, // a pipe under any spelling is checked
        {"file:" + fifoBytes, nullptr},
        {"v4l2:///dev/video0", nullptr},
        {"file://otherhost" + okBytes, nullptr},
        // A NUL ends the name at the system: these would reach ok.mp3 under another name.
        {"file://" + okBytes + "%00.wma", nullptr},
        {okBytes + QByteArray("\0.wma", 5), nullptr},
        {"fd://0", nullptr},
        {"FILE://" + okBytes, okBytes.constData()},
        {"file://localhost" + okBytes, okBytes.constData()},
        {okBytes, okBytes.constData()},
        {"http://example.com/a.mp3", "http://example.com/a.mp3"},
        {"HTTPS://example.com/b.wma", "HTTPS://example.com/b.wma"},
        // The engine's readers of these follow a server elsewhere (see network_read_test).
        {"mms://example.com/c", nullptr},
        {"mmsh://example.com/d", nullptr},
        {"rtsp://example.com/e", nullptr},
    };
    for (const auto &c : cases) {
        engine.opened.clear();
        entry.setFileName(list);
        lists({c.address});
        QStringList expected{list};
        if (c.opened)
            expected << QString::fromUtf8(c.opened);
        EXPECT_EQ(engine.openedTexts(), expected) << c.address.constData();
        if (!c.opened) {
            ASSERT_TRUE(waitForEnd());
            EXPECT_EQ(lastResult(), 1) << c.address.constData();
        }
        entry.stop();
    }
}

TEST_F(EntryTest, APlaylistFromTheNetworkOpensOnlyNetworkAddressesResolvedAgainstItsOwn)
{
    const QString list = file("list.asx"), ok = file("ok.mp3");
    const QByteArray okBytes = QFile::encodeName(ok);
    const QString remote = QStringLiteral("http://example.com/dir/list.m3u");
    const struct {
        QByteArray address;
        const char *opened; // what the engine is given; null when refused
    } cases[] = {
        {"file://" + okBytes, nullptr},
        {"FILE://localhost" + okBytes, nullptr},
        {okBytes, nullptr},
        {"//example.com/e.mp3", nullptr}, // a path to the engine, not a host
        {"udp://@:5006", nullptr},
        {"avio://file:/etc/passwd", nullptr},
        {"a.mp3", "http://example.com/dir/a.mp3"},
        {"sub/b%20c.mp3", "http://example.com/dir/sub/b%20c.mp3"},
        {"../up.mp3", "http://example.com/up.mp3"},
        {"?q=1:2", "http://example.com/dir/list.m3u?q=1:2"},
        {"x/y:z.mp3", "http://example.com/dir/x/y:z.mp3"},
        {"https://other.example/d.mp3", "https://other.example/d.mp3"},
        {"rtsp://example.com/e", nullptr},
    };
    for (const auto &c : cases) {
        engine.opened.clear();
        ends->clear();
        entry.setFileName(list);
        lists({remote.toUtf8()});
        lists({c.address});
        QStringList expected{list, remote};
        if (c.opened)
            expected << QString::fromUtf8(c.opened);
        EXPECT_EQ(engine.openedTexts(), expected) << c.address.constData();
        if (c.opened) {
            EXPECT_EQ(engine.opened.back().item.origin, remote) << c.address.constData();
        } else {
            ASSERT_TRUE(waitForEnd()) << c.address.constData();
            EXPECT_EQ(lastResult(), 1) << c.address.constData();
            EXPECT_TRUE(entry.message().contains(QStringLiteral(
                "ネットワーク上の再生リストからはこのコンピューターのファイルを開けません")))
                << c.address.constData() << ": " << entry.message().toStdString();
        }
        entry.stop();
    }
}

TEST_F(EntryTest, TheNetworkOriginGoesDownEveryNestedListAndIsCountedAsAFailure)
{
    const QString list = file("list.asx"), ok = file("ok.mp3");
    entry.setFileName(list);
    lists({"http://a.example/top.m3u"});
    // The nested list is relative to the first one; its items relative to itself.
    lists({"lists/inner.pls", "https://b.example/x.mp3"});
    lists({uri(ok), "c.mp3"});
    EXPECT_EQ(engine.openedTexts(),
              QStringList({list, "http://a.example/top.m3u", "http://a.example/lists/inner.pls",
                           "http://a.example/lists/c.mp3"}));
    EXPECT_EQ(engine.opened.back().item.origin, "http://a.example/lists/inner.pls");
    playsThrough();
    EXPECT_EQ(engine.openedTexts().last(), "https://b.example/x.mp3");
    EXPECT_EQ(engine.opened.back().item.origin, "http://a.example/top.m3u");
    playsThrough();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 0);

    // A local list keeps its local items; only the network's are refused, each counted as one
    // failed item in the run.
    QList<QByteArray> local;
    for (int i = 0; i < 25; ++i)
        local << uri(file(QStringLiteral("f%1.mp3").arg(i)));
    engine.opened.clear();
    ends->clear();
    entry.setFileName(list);
    lists({"http://a.example/top.m3u"});
    lists(local << "late.mp3");
    EXPECT_EQ(engine.openedTexts(), QStringList({list, "http://a.example/top.m3u"}))
        << "20 refused in a row end the entry before the 26th item";
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 1);
}

TEST_F(EntryTest, EachFailureIsToldWithItsOwnReason)
{
    const QString clip = file("clip.mp3"), list = file("list.ram");
    const struct {
        const char *name;
        std::function<void()> run;
        const char *reason;
    } cases[] = {
        {"missing file", [&] { entry.setFileName(dir.filePath("gone.mp3")); },
         "ファイルが見つかりません"},
        {"engine error", [&] { entry.setFileName(clip), entry.onError(); },
         "形式が不明か、ファイルが壊れています"},
        {"no stream in it",
         [&] {
             entry.setFileName(clip);
             entry.onPlaying();
             entry.onEnded({});
         },
         "形式が不明か、ファイルが壊れています"},
        {"streams but nothing heard or seen",
         [&] {
             entry.setFileName(clip);
             entry.onPlaying();
             entry.onStreamFound(false);
             entry.onEnded({{}, 0, false});
         },
         "音も映像も取り出せません"},
        {"engine refuses it",
         [&] {
             engine.openWorks = false;
             entry.setFileName(clip);
         },
         "形式が不明か、ファイルが壊れています"},
        {"engine cannot start",
         [&] {
             engine.failToStart = true;
             entry.setFileName(clip);
         },
         "再生エンジンを起動できません"},
        {"no playable item", [&] { entry.setFileName(list), lists({uri(dir.filePath("gone"))}); },
         "再生できる項目がありません"},
        {"only refused addresses", [&] { entry.setFileName(list), lists({"pulse://"}); },
         "開けない種類のアドレス"},
        {"network item never answers",
         [&] {
             entry.setFileName(list);
             lists({"http://192.0.2.1/silent"});
             entry.onPlaying();
         },
         "配信元から応答がありません"},
        {"too many items", [&] { entry.setFileName(list), lists(QList<QByteArray>(51, "x")); },
         "項目が多すぎます"},
    };
    for (const auto &c : cases) {
        engine.failToStart = false;
        engine.openWorks = true;
        ends->clear();
        c.run();
        ASSERT_TRUE(waitForEnd()) << c.name;
        EXPECT_EQ(lastResult(), 1) << c.name;
        EXPECT_TRUE(entry.message().contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << entry.message().toStdString();
        EXPECT_FALSE(entry.isRunning()) << c.name;
        entry.close();
    }
}

TEST_F(EntryTest, ItemsBeyondTheBoundEndTheEntryAfterThoseOpened)
{
    const QString list = file("list.asx");
    QList<QByteArray> many;
    for (int i = 0; i < 50; ++i)
        many << uri(file(QStringLiteral("f%1.mp3").arg(i)));
    entry.setFileName(list);
    lists(many); // 50 listed, within the list bound; the playlist itself was opened too
    for (int i = 0; i < 49; ++i)
        playsThrough();
    EXPECT_EQ(engine.opened.size(), 50u);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 1);
    EXPECT_TRUE(entry.message().contains(QStringLiteral("項目が多すぎます")));
}

TEST_F(EntryTest, SoundOnlyFilesGoToTheStreamWhenItIsReady)
{
    const struct {
        const char *name;
        bool ready;
        SoundRoute route;
    } cases[] = {
        {"a.mp3", true, SoundRoute::Stream},  {"b.MID", true, SoundRoute::Stream},
        {"c.mpg", true, SoundRoute::Engine},  {"d.avi", true, SoundRoute::Engine},
        {"e.mp3", false, SoundRoute::Engine}, {"f.wma", true, SoundRoute::Stream},
    };
    for (const auto &c : cases) {
        engine.ready = c.ready;
        entry.setFileName(file(QString::fromUtf8(c.name)));
        EXPECT_EQ(engine.opened.back().route, c.route) << c.name;
        entry.stop();
    }
    // A playlist keeps the output in use: its items join on.
    engine.ready = true;
    entry.setFileName(file("g.mp3"));
    entry.stop();
    entry.setFileName(file("list.asx"));
    EXPECT_EQ(engine.opened.back().route, SoundRoute::Stream);
}

TEST_F(EntryTest, APictureInASoundOnlyFileOrALostStreamMovesItToTheEngineOutput)
{
    engine.ready = true;
    const QString odd = file("odd.mp3");
    entry.setFileName(odd);
    entry.onPlaying();
    entry.onStreamFound(true);
    ASSERT_EQ(engine.opened.size(), 2u);
    EXPECT_EQ(engine.opened[1].item.text, odd);
    EXPECT_EQ(engine.opened[1].route, SoundRoute::Engine);
    playsThrough(true);
    EXPECT_EQ(starts->count(), 1);

    // The stream goes away mid-file: the same file goes on from where it was heard.
    entry.setFileName(file("song.mp3"));
    playsThrough(); // (ends at once in this fake; start the real case below)
    entry.setFileName(file("long.mp3"));
    entry.onPlaying();
    entry.onStreamFound(false);
    entry.onClockTicked(4200);
    engine.opened.clear();
    starts->clear();
    entry.onStreamLost();
    ASSERT_EQ(engine.opened.size(), 1u);
    EXPECT_EQ(engine.opened[0].route, SoundRoute::Engine);
    EXPECT_EQ(engine.opened[0].startAtMs, 4200);
    entry.onPlaying();
    entry.onStreamFound(false);
    EXPECT_EQ(starts->count(), 0); // still the same item, not a new start
    // The next entry tries the stream again.
    entry.setFileName(file("next.mp3"));
    EXPECT_EQ(engine.opened.back().route, SoundRoute::Stream);
}

// Our own decoder's files leave it as the engine's do leave the stream: a picture in one, or
// the stream lost, moves it to the engine's own output.
TEST_F(EntryTest, OurDecodersFilesMoveToTheEngineOutputLikeTheStreamsFiles)
{
    engine.ready = true;
    entry.setFileName(file("odd.opus"));
    ASSERT_EQ(engine.opened.back().route, SoundRoute::Decoder);
    entry.onPlaying();
    entry.onStreamFound(true);
    ASSERT_EQ(engine.opened.size(), 2u);
    EXPECT_EQ(engine.opened[1].route, SoundRoute::Engine);

    entry.setFileName(file("long.m4a"));
    ASSERT_EQ(engine.opened.back().route, SoundRoute::Decoder);
    entry.onPlaying();
    entry.onStreamFound(false);
    entry.onClockTicked(4200);
    engine.opened.clear();
    entry.onStreamLost();
    ASSERT_EQ(engine.opened.size(), 1u);
    EXPECT_EQ(engine.opened[0].route, SoundRoute::Engine);
    EXPECT_EQ(engine.opened[0].startAtMs, 4200);

    // The sound-only types the engine joins exactly stay with it.
    entry.setFileName(file("whole.flac"));
    EXPECT_EQ(engine.opened.back().route, SoundRoute::Stream);
}

TEST_F(EntryTest, AFileWithPicturesWaitsForTheTailOfTheSoundBeforeIt)
{
    engine.ready = true;
    entry.setFileName(file("a.mp3"));
    entry.onPlaying();
    entry.onStreamFound(false);
    engine.pending = 80ms; // what is still to be heard of a.mp3
    engine.log.clear();
    entry.onEnded({{}, 0, true});
    // The handler of the end sends the next file, as endless play does.
    entry.setFileName(file("b.mpg"));
    EXPECT_EQ(std::count(engine.log.begin(), engine.log.end(), "discard"), 0) << "the tail is kept";
    EXPECT_EQ(engine.log.back(), "open " + dir.filePath("b.mpg").toStdString())
        << "the video waits";
    QTest::qWait(20);
    EXPECT_EQ(engine.log.back(), "open " + dir.filePath("b.mpg").toStdString());
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(engine.log.back()), QStringLiteral("play"),
                              1000);
}

TEST_F(EntryTest, StopInEveryStateLeavesNothingBehind)
{
    engine.ready = true;
    const QString song = file("song.mp3"), video = file("v.mpg"), list = file("l.asx");
    // Each state is reached on a given player and its engine.
    const struct {
        const char *state;
        std::function<void(EntryPlayer &, FakeEngine &)> reach;
    } cases[] = {
        {"playing into the stream (a drain may wait there)",
         [&](EntryPlayer &player, FakeEngine &) {
             player.setFileName(song);
             player.onPlaying();
             player.onStreamFound(false);
         }},
        {"waiting for a tail before a video",
         [&](EntryPlayer &player, FakeEngine &itsEngine) {
             itsEngine.pending = 60ms;
             player.setFileName(video);
         }},
        {"a video started ahead of a tail, its picture out and waiting",
         [&](EntryPlayer &player, FakeEngine &itsEngine) {
             itsEngine.pending = 10ms;
             player.setFileName(video);
             player.onPlaying();
             player.onStreamFound(true);
             player.onVideoOutputs(1);
         }},
        {"a playlist still being read",
         [&](EntryPlayer &player, FakeEngine &) { player.setFileName(list); }},
        {"a failure on its way",
         [&](EntryPlayer &player, FakeEngine &) { player.setFileName(dir.filePath("gone.mp3")); }},
    };
    for (const auto &c : cases) {
        ends->clear();
        c.reach(entry, engine);
        engine.log.clear();
        entry.stop();
        // Whatever the stream held goes before the engine is stopped: a drain waiting there
        // would hold up the stop.
        EXPECT_EQ(engine.log, (std::vector<std::string>{"discard", "stop"})) << c.state;
        engine.log.clear();
        // Late events of the stopped item, and the timers, do nothing.
        entry.onEnded({{"file:///x.mp3"}, 1, true});
        entry.onError();
        QTest::qWait(100);
        EXPECT_TRUE(engine.log.empty()) << c.state;
        EXPECT_TRUE(ends->isEmpty()) << c.state;
        EXPECT_FALSE(entry.isRunning()) << c.state;
    }
    // Destroyed in each of those states, nothing fires afterwards.
    for (const auto &c : cases) {
        FakeEngine other;
        other.ready = true;
        auto doomed = std::make_unique<EntryPlayer>(other);
        QSignalSpy doomedEnds(doomed.get(), &EntryPlayer::endOfStream);
        c.reach(*doomed, other);
        doomed.reset();
        EXPECT_TRUE(doomedEnds.isEmpty()) << c.state << ": an end while going away";
        other.log.clear();
        // A span for the tail wait and the failure's delivery to come due: neither may reach
        // the engine of a player that is gone.
        QTest::qWait(100);
        EXPECT_TRUE(other.log.empty()) << c.state;
    }
}

TEST_F(EntryTest, APictureStaysUpFromOneItemToTheNextUntilTheNextShowsItsOwn)
{
    QSignalSpy pictures(&entry, &EntryPlayer::pictureChanged);
    const QString list = file("l.asx"), v = file("v.mpg"), a = file("a.mp3");
    entry.setFileName(list);
    lists({uri(v), uri(a)});
    showsItsPicture();
    EXPECT_TRUE(entry.hasPicture());
    entry.onEnded({{}, 0, true});
    EXPECT_TRUE(entry.hasPicture()) << "kept while the sound-only item opens";
    entry.onPlaying();
    entry.onStreamFound(false);
    entry.onClockTicked(10);
    EXPECT_FALSE(entry.hasPicture()) << "gone once it plays without a picture of its own";
    EXPECT_EQ(pictures.count(), 2);
}

} // namespace

namespace {

// A video's last frame stays on the screen while the next entry opens, until that entry shows
// its own picture or turns out to have none; a stop or an end with nothing after lets it go.
// The engine closes the video output just before it reports the end, which must not count as
// the picture gone.
TEST_F(EntryTest, TheEngineHoldsAVideosLastFrameUntilTheNextEntryShowsItsOwnOrHasNone)
{
    enum class Next { Video, SoundOnEngine, SoundOnStream, Fails, Nothing, Stop };
    struct Case {
        const char *name;
        Next next;
    };
    const Case cases[] = {
        {"a video after it", Next::Video},
        {"a sound-only file on the engine's output after it", Next::SoundOnEngine},
        {"a sound-only file on our stream after it", Next::SoundOnStream},
        {"a file that cannot be played after it", Next::Fails},
        {"nothing after it", Next::Nothing},
        {"stopped while it plays", Next::Stop},
    };
    const QString first = file("first.mpg"), video = file("next.mpg"), sound = file("next.mp3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entry.stop();
        engine.ready = c.next == Next::SoundOnStream;
        EntryPlayer::connect(
            &entry, &EntryPlayer::endOfStream, &entry,
            [&] {
                // As endless play does: the next entry from the handler of the end.
                if (c.next == Next::Video || c.next == Next::Fails)
                    entry.setFileName(video);
                else if (c.next == Next::SoundOnEngine || c.next == Next::SoundOnStream)
                    entry.setFileName(sound);
            },
            Qt::SingleShotConnection);
        entry.setFileName(first);
        showsItsPicture();
        EXPECT_FALSE(engine.holding);
        if (c.next == Next::Stop) {
            entry.stop();
            EXPECT_FALSE(engine.holding);
            EXPECT_FALSE(entry.hasPicture());
            continue;
        }
        entry.onVideoOutputs(0);
        entry.onEnded({{}, 0, true});
        switch (c.next) {
        case Next::Video:
            EXPECT_TRUE(engine.holding) << "held while the next video opens";
            EXPECT_TRUE(entry.hasPicture());
            entry.onPlaying();
            entry.onClockTicked(0);
            EXPECT_TRUE(engine.holding) << "a clock before any stream tells nothing";
            entry.onStreamFound(true);
            entry.onClockTicked(10);
            EXPECT_TRUE(engine.holding) << "until its own picture is out";
            entry.onVideoOutputs(1);
            EXPECT_FALSE(engine.holding);
            EXPECT_TRUE(entry.hasPicture());
            break;
        case Next::SoundOnEngine:
            ASSERT_EQ(engine.opened.back().route, SoundRoute::Engine);
            EXPECT_TRUE(engine.holding);
            entry.onPlaying();
            entry.onClockTicked(0);
            EXPECT_TRUE(engine.holding) << "a clock before any stream tells nothing";
            entry.onStreamFound(false);
            entry.onClockTicked(10);
            EXPECT_FALSE(engine.holding) << "let go once it plays without a picture";
            EXPECT_FALSE(entry.hasPicture());
            break;
        case Next::SoundOnStream:
            // Its sound comes through our stream: no stream of the engine's may ever be
            // reported, and the picture must not stay into the sound.
            ASSERT_NE(engine.opened.back().route, SoundRoute::Engine);
            EXPECT_TRUE(engine.holding);
            entry.onPlaying();
            entry.onClockTicked(0);
            EXPECT_FALSE(engine.holding) << "let go as its sound starts";
            EXPECT_FALSE(entry.hasPicture());
            break;
        case Next::Fails:
            EXPECT_TRUE(engine.holding);
            entry.onError();
            EXPECT_FALSE(engine.holding) << "let go as it fails";
            EXPECT_FALSE(entry.hasPicture());
            break;
        case Next::Nothing:
            EXPECT_FALSE(engine.holding);
            EXPECT_FALSE(entry.hasPicture());
            break;
        case Next::Stop:
            break;
        }
    }
}

} // namespace
