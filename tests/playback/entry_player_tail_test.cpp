// The rules of one entry with a fake engine for the end of a sound still heard from our
// stream: what follows it on the engine's own output starts when, and what the screen shows
// meanwhile.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "playback/entry_player.h"
#include "support/qt_print.h"
#include "entry_test_fixture.h"

using namespace entry_test;

namespace {

// A video after a sound still heard from our stream starts ahead of the sound's end
// (startAhead), and holds still at its first picture, its own sound not begun, until that
// end; the screen stays as the sound left it until then. The picture comes up as the sound
// ends, or once it is out if that is later.
TEST_F(EntryTest, AVideoStartsAheadOfTheTailBeforeItAndHoldsStillAtItsFirstPictureUntilItsEnd)
{
    enum class Then { Nothing, OutputLate, UserPauses };
    struct Case {
        const char *name;
        std::chrono::milliseconds tail;
        Then then;
    };
    const Case cases[] = {
        {"a tail longer than the start takes", 400ms, Then::Nothing},
        {"a tail shorter than the start takes", 100ms, Then::Nothing},
        {"a picture out only after the tail", 100ms, Then::OutputLate},
        {"paused by the user while held still", 100ms, Then::UserPauses},
    };
    EntryPlayer ahead{engine, EntryPlayer::Limits{.startAhead = 300ms}};
    const QString song = file("a.mp3"), video = file("b.mpg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        engine.ready = true;
        ahead.setFileName(song);
        ahead.onPlaying();
        ahead.onStreamFound(false);
        engine.pending = c.tail;
        ahead.onEnded({{}, 0, true});
        engine.log.clear();
        ahead.setFileName(video);
        EXPECT_TRUE(engine.holding) << "the screen stays as the sound left it";
        const bool atOnce = c.tail <= 300ms;
        EXPECT_EQ(engine.opened.back().startNow, atOnce);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(engine.log.back()), QStringLiteral("play"),
                                  1000);
        std::vector<std::string> atPicture;
        QObject watch;
        QObject::connect(&ahead, &EntryPlayer::pictureChanged, &watch,
                         [&](bool on) { atPicture = on ? engine.log : atPicture; });
        ahead.onPlaying();
        ahead.onStreamFound(true);
        ahead.onClockTicked(0);
        if (c.then == Then::OutputLate) {
            QTest::qWait(int(c.tail.count()) + 50);
            EXPECT_FALSE(ahead.hasPicture());
            EXPECT_TRUE(engine.holding) << "held until its own picture is out";
            ahead.onVideoOutputs(1);
            EXPECT_TRUE(ahead.hasPicture());
            EXPECT_EQ(engine.log.back(), "play") << "plays on as its picture comes";
        } else {
            ahead.onVideoOutputs(1);
            EXPECT_EQ(engine.log.back(), "pause") << "held still at its first picture";
            EXPECT_FALSE(ahead.hasPicture());
            EXPECT_TRUE(engine.holding);
            if (c.then == Then::UserPauses)
                ahead.onPaused(true);
            QTRY_VERIFY_WITH_TIMEOUT(ahead.hasPicture(), 1000);
            // Played on just before its picture comes up, unless the user paused it.
            const std::vector<std::string> expected =
                c.then == Then::UserPauses ? std::vector<std::string>{"play", "pause"}
                                           : std::vector<std::string>{"play", "pause", "resume"};
            EXPECT_EQ(
                std::vector<std::string>(atPicture.end() - long(expected.size()), atPicture.end()),
                expected);
        }
        EXPECT_FALSE(engine.holding);
        ahead.stop();
    }
}

// What may be heard at once still waits for the whole tail, and nothing is held for it.
TEST_F(EntryTest, OnlyAnItemThatMayShowAPictureStartsAheadOfATail)
{
    const struct {
        const char *next;
        bool streamAfter; // our stream still takes sound when the next item opens
        bool ahead;
    } cases[] = {
        {"b.mpg", true, true},
        {"b.mkv", false, true},
        {"c.mp3", false, false}, // sound-only, on the engine's output without our stream
    };
    const QString song = file("a.mp3");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.next);
        const QString next = file(QString::fromLatin1(c.next));
        engine.ready = true;
        entry.setFileName(song);
        entry.onPlaying();
        entry.onStreamFound(false);
        engine.pending = 20ms; // shorter than startAhead: a video starts at once
        entry.onEnded({{}, 0, true});
        engine.ready = c.streamAfter;
        entry.setFileName(next);
        ASSERT_EQ(engine.opened.back().route, SoundRoute::Engine);
        EXPECT_EQ(engine.opened.back().startNow, c.ahead);
        EXPECT_EQ(engine.holding, c.ahead);
        QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(engine.log.back()), QStringLiteral("play"),
                                  1000);
        entry.stop();
    }
}

} // namespace
