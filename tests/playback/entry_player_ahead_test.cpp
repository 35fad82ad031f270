// The rules of one entry with a fake engine for the next video opened ahead: near the end of
// a video the file that comes next is opened beside it, and taken up when it is handed over.
#include <sys/stat.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "playback/entry_player.h"
#include "support/qt_print.h"
#include "entry_test_fixture.h"

using namespace entry_test;

namespace {

class AheadTest : public EntryTest {
protected:
    // The item opened last is a video of 10 s that has played to 1 s before its end (within
    // the default openAhead of 1.5 s).
    void nearTheEnd(bool video = true, qint64 lengthMs = 10000)
    {
        entry.onPlaying();
        entry.onStreamFound(video);
        if (video) {
            entry.onVideoOutputs(1);
            entry.onPictureInPlace();
        }
        entry.onLengthKnown(lengthMs);
        entry.onClockTicked(5000);
        entry.onClockTicked(9000);
    }
    bool logged(const std::string &line) const
    {
        return std::find(engine.log.begin(), engine.log.end(), line) != engine.log.end();
    }
    // Hands over `next` at the end of the entry, as the playlist does.
    void handOverAtTheEnd(const QString &next)
    {
        QObject receiver;
        QObject::connect(&entry, &EntryPlayer::endOfStream, &receiver,
                         [&] { entry.setFileName(next); });
        entry.onEnded({{}, 0, true});
    }

    QString upcoming;
};

TEST_F(AheadTest, TheNextVideoIsOpenedAheadNearTheEndAndTakenUpWhenHandedOver)
{
    const QString first = file("a.mkv"), second = file("b.mpg");
    upcoming = second;
    int asked = 0;
    entry.setUpcoming([&] {
        ++asked;
        return upcoming;
    });
    entry.setFileName(first);
    showsItsPicture();
    entry.onLengthKnown(10000);
    entry.onClockTicked(8000);
    EXPECT_EQ(asked, 0) << "not asked while more than openAhead is left";
    entry.onClockTicked(8600);
    entry.onClockTicked(9000);
    EXPECT_EQ(asked, 1) << "asked once";
    EXPECT_TRUE(logged("ahead " + second.toStdString()));

    engine.log.clear();
    engine.opened.clear();
    handOverAtTheEnd(second);
    EXPECT_TRUE(engine.holding) << "the last picture stays for the one taken up to replace";
    EXPECT_TRUE(engine.opened.empty()) << "not opened again";
    EXPECT_TRUE(logged("take up"));
    EXPECT_FALSE(logged("drop ahead"));
    EXPECT_TRUE(entry.isRunning());
    EXPECT_EQ(entry.nowPlaying(), second);

    // The one taken up plays on like any item, and the one after it is opened ahead in turn.
    upcoming = first;
    nearTheEnd();
    EXPECT_TRUE(logged("ahead " + first.toStdString()));
}

// What is not opened ahead: only a local file that may bring a picture, after a video on the
// engine's own output that is the entry's last item, once its end is near and known.
TEST_F(AheadTest, OnlyAVideoAfterTheLastItemOfAVideoIsOpenedAhead)
{
    const QString video = file("a.mkv"), next = file("b.mpg");
    const QString fifo = dir.filePath("pipe.mpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case {
        const char *name;
        QString current;
        QString upcoming;
        bool video;
        qint64 lengthMs;
    };
    const Case cases[] = {
        {"nothing comes next", video, QString(), true, 10000},
        {"a sound-only file comes next", video, file("c.mp3"), true, 10000},
        {"a playlist comes next", video, file("d.asx"), true, 10000},
        {"a file that is gone", video, dir.filePath("gone.mpg"), true, 10000},
        {"a named pipe", video, fifo, true, 10000},
        {"an empty file", video,
         [&] {
             QFile f(dir.filePath("empty.mpg"));
             EXPECT_TRUE(f.open(QIODevice::WriteOnly));
             return f.fileName();
         }(),
         true, 10000},
        {"the item playing has no picture", video, next, false, 10000},
        {"its length is not known", video, next, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        upcoming = c.upcoming;
        entry.setUpcoming([&] { return upcoming; });
        entry.setFileName(c.current);
        engine.log.clear();
        nearTheEnd(c.video, c.lengthMs);
        EXPECT_FALSE(std::any_of(engine.log.begin(), engine.log.end(),
                                 [](const std::string &l) { return l.rfind("ahead", 0) == 0; }));
        entry.stop();
    }

    // Paused near the end: opened once it plays on.
    upcoming = next;
    entry.setFileName(video);
    entry.onPlaying();
    entry.onStreamFound(true);
    entry.onLengthKnown(10000);
    entry.onPaused(true);
    entry.onClockTicked(9000);
    EXPECT_FALSE(logged("ahead " + next.toStdString()));
    entry.onPaused(false);
    entry.onClockTicked(9100);
    EXPECT_TRUE(logged("ahead " + next.toStdString()));
    entry.stop();

    // An item of a playlist with more items to come: what follows is the playlist's.
    engine.log.clear();
    const QString list = file("e.asx");
    entry.setFileName(list);
    lists({uri(video), uri(file("f.mpg"))});
    nearTheEnd();
    EXPECT_FALSE(logged("ahead " + next.toStdString()));
    entry.onEnded({{}, 0, true});
    nearTheEnd();
    EXPECT_TRUE(logged("ahead " + next.toStdString())) << "its last item";
}

// The engine's clock may say anything: before the start counts as the start, past the end as
// the end, without overflowing.
TEST_F(AheadTest, AClockOutsideTheItemCountsAsItsStartOrItsEnd)
{
    const QString video = file("a.mkv"), next = file("b.mpg");
    entry.setUpcoming([&] { return next; });
    entry.setFileName(video);
    entry.onPlaying();
    entry.onStreamFound(true);
    entry.onLengthKnown(10000);
    entry.onClockTicked(std::numeric_limits<qint64>::min());
    EXPECT_FALSE(logged("ahead " + next.toStdString()));
    entry.onClockTicked(std::numeric_limits<qint64>::max());
    EXPECT_TRUE(logged("ahead " + next.toStdString()));
}

// What was opened ahead is let go whenever it will not be the next to play.
TEST_F(AheadTest, WhatWasOpenedAheadGoesWhenSomethingElsePlaysOrNothing)
{
    const QString video = file("a.mkv"), next = file("b.mpg"), other = file("c.mpg");
    entry.setUpcoming([&] { return next; });
    struct Case {
        const char *name;
        std::function<void()> then;
        std::vector<std::string> expected; // the log from the first line that matters
    };
    const std::string nextText = next.toStdString(), otherText = other.toStdString();
    const Case cases[] = {
        {"another file handed over",
         [&] { entry.setFileName(other); },
         {"drop ahead", "discard", "stop", "open " + otherText, "play"}},
        {"stopped", [&] { entry.stop(); }, {"drop ahead", "discard", "stop"}},
        {"closed", [&] { entry.close(); }, {"drop ahead", "discard", "stop"}},
        {"the entry ends and nothing follows",
         [&] {
             entry.onEnded({{}, 0, true});
         },
         {"drop ahead", "stop"}},
        {"moved back well before the end", [&] { entry.onClockTicked(2000); }, {"drop ahead"}},
        {"the engine no longer has it",
         [&] {
             engine.takeUpWorks = false;
             handOverAtTheEnd(next);
             engine.takeUpWorks = true;
         },
         {"take up", "drop ahead", "open " + nextText, "play"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entry.setFileName(video);
        nearTheEnd();
        ASSERT_TRUE(logged("ahead " + nextText));
        engine.log.clear();
        c.then();
        const auto first = std::find(engine.log.begin(), engine.log.end(), c.expected.front());
        ASSERT_NE(first, engine.log.end());
        const std::vector<std::string> got(first, engine.log.end());
        EXPECT_EQ(got, c.expected);
    }

    // Moved back, it is opened again as the end comes near once more.
    entry.setFileName(video);
    nearTheEnd();
    entry.onClockTicked(2000);
    engine.log.clear();
    entry.onClockTicked(9000);
    EXPECT_TRUE(logged("ahead " + nextText));
}

} // namespace
