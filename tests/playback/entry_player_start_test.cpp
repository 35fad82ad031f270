// The rules of one entry with a fake engine for an item started with no picture on the screen
// (from the stop): what the screen shows until the engine tells that the item's picture is in
// place.
#include <chrono>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "playback/entry_player.h"
#include "support/qt_print.h"
#include "support/wait.h"
#include "entry_test_fixture.h"

using namespace entry_test;

namespace {

// A video started from the stop keeps the screen as it is (the engine holds the empty picture,
// the logo over it) until the engine tells that its picture is in place, whenever that comes,
// or until placeWait after its video output came. What turns out to show no picture, or is
// stopped meanwhile, lets it go.
TEST_F(EntryTest, AVideoStartedFromTheStopShowsItsPictureOnlyOnceItIsInPlace)
{
    enum class Then { InPlace, InPlaceFirst, NeverTold, SoundOnly, Fails, Stopped };
    struct Case {
        const char *name;
        Then then;
        bool picture; // what the entry says at the end
    };
    const Case cases[] = {
        {"told in place after its output", Then::InPlace, true},
        {"told in place before its output is reported", Then::InPlaceFirst, true},
        {"never told: shown after the wait", Then::NeverTold, true},
        {"a file with sound only", Then::SoundOnly, false},
        {"a file that fails", Then::Fails, false},
        {"stopped while waiting", Then::Stopped, false},
    };
    EntryPlayer started{engine, EntryPlayer::Limits{.placeWait = 50ms}};
    QSignalSpy pictures(&started, &EntryPlayer::pictureChanged);
    const QString video = file("v.mpg");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pictures.clear();
        started.setFileName(video);
        EXPECT_TRUE(engine.holding) << "the empty picture is held as the video opens";
        started.onPlaying();
        started.onStreamFound(c.then != Then::SoundOnly);
        switch (c.then) {
        case Then::InPlace:
        case Then::NeverTold:
        case Then::Stopped:
            started.onVideoOutputs(1);
            started.onClockTicked(0);
            EXPECT_FALSE(started.hasPicture()) << "its first picture is not in place yet";
            EXPECT_TRUE(engine.holding);
            if (c.then == Then::InPlace)
                started.onPictureInPlace();
            else if (c.then == Then::NeverTold)
                EXPECT_TRUE(waitUntil([&] { return started.hasPicture(); }, 2000));
            else
                started.stop();
            break;
        case Then::InPlaceFirst:
            started.onPictureInPlace();
            started.onVideoOutputs(1);
            break;
        case Then::SoundOnly:
            started.onClockTicked(10);
            break;
        case Then::Fails:
            started.onError();
            break;
        }
        EXPECT_EQ(started.hasPicture(), c.picture);
        EXPECT_FALSE(engine.holding);
        // A report or a wait after the picture came or the item went changes nothing.
        started.onPictureInPlace();
        QTest::qWait(100);
        EXPECT_EQ(started.hasPicture(), c.picture);
        EXPECT_EQ(pictures.count(), c.picture ? 1 : 0);
        started.stop();
    }
}

// Only a start over no picture waits: a video after a video takes the picture over as its
// output comes (the engine keeps the old frame until the new one is drawn in place), and a
// sound-only file holds nothing.
TEST_F(EntryTest, OnlyAStartOverNoPictureWaitsForThePictureInPlace)
{
    const QString first = file("a.mpg"), second = file("b.mpg"), song = file("c.mp3");
    entry.setFileName(song);
    EXPECT_FALSE(engine.holding) << "a sound-only file";
    entry.setFileName(first);
    showsItsPicture();
    ASSERT_TRUE(entry.hasPicture());
    entry.setFileName(second);
    EXPECT_TRUE(engine.holding) << "the first one's frame";
    entry.onPlaying();
    entry.onStreamFound(true);
    entry.onVideoOutputs(1);
    EXPECT_TRUE(entry.hasPicture());
    EXPECT_FALSE(engine.holding) << "let go at once, as the engine's windows wait on their own";
}

} // namespace
