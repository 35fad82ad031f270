// The rules of one entry with a fake engine: the lists it reads (refused ones read once while
// unchanged) and how it retries and gives up.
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

TEST_F(EntryTest, APlaylistFileTooLargeToListFewEnoughItemsIsRefusedUnread)
{
    // A file one byte over kMaxPlaylistBytes is judged by its size alone: the test expects
    // TooManyItems with nothing opened, so the size check comes before the engine is given the
    // file.
    const QString big = dir.filePath("big.ram");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(kMaxPlaylistBytes + 1));
    }
    const QString list = file("list.asx");
    entry.setFileName(big);
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(entry.problem(), MediaProblem::TooManyItems);
    EXPECT_TRUE(engine.opened.empty()) << "never handed to the engine";
    // Nor when a playlist lists it.
    entry.setFileName(list);
    lists({uri(big)});
    // The count of two is awaited because the spy still holds the first end; only the outer list
    // reaches the engine, so big.ram is refused unread when listed too.
    ASSERT_TRUE(waitUntil([&] { return ends->count() == 2; }, 2000));
    EXPECT_EQ(engine.openedTexts(), QStringList({list}));
}

// Each case runs four laps with the list unchanged and expects only the first to open it; a local
// list that is then rewritten must be read on the next lap, and not on the one after.
TEST_F(EntryTest, AListRefusedOnceIsRefusedUnreadWhileItIsUnchanged)
{
    // Endless play comes back to the same list on every lap: one the engine read only to
    // refuse must not be read again, unless it changed.
    enum class Reach { Itself, FromLocalList, FromNetworkList };
    // The expected problem depends on the reach: an unreadable list that is the entry itself gives
    // Undecodable, but the same list reached from another list leaves NoPlayableItem.
    const struct {
        const char *name;
        Reach reach;
        const char *list; // a name in the test folder, or an address
        bool readable;    // the engine lists 51 items (too many); else it makes nothing of it
        MediaProblem problem;
    } cases[] = {
        {"too many, as the entry", Reach::Itself, "a.ram", true, MediaProblem::TooManyItems},
        {"unreadable, as the entry", Reach::Itself, "b.asx", false, MediaProblem::Undecodable},
        {"too many, listed by a list", Reach::FromLocalList, "c.wax", true,
         MediaProblem::TooManyItems},
        {"unreadable, listed by a list", Reach::FromLocalList, "d.asx", false,
         MediaProblem::NoPlayableItem},
        {"too many, from the network", Reach::FromNetworkList, "http://a.example/e.m3u", true,
         MediaProblem::TooManyItems},
    };
    for (const auto &c : cases) {
        // A network address cannot be rewritten here, so only local cases check that a change
        // brings a fresh read.
        const bool local = c.reach != Reach::FromNetworkList;
        const QString list = local ? file(QString::fromUtf8(c.list)) : QString::fromUtf8(c.list);
        // For Reach::Itself the list is the entry; otherwise top.asx is opened first and hands the
        // list on as its only item.
        const QString top = c.reach == Reach::Itself ? list : file(QStringLiteral("top.asx"));
        // One lap: the entry starts, and the list is read when it is opened.
        const auto lap = [&] {
            engine.opened.clear();
            ends->clear();
            entry.setFileName(top);
            // The top list's items are given only when it alone was opened, so a lap never answers
            // for a list the entry did not reach.
            if (c.reach != Reach::Itself && engine.openedTexts() == QStringList{top})
                lists({local ? uri(list) : list.toUtf8()});
            // When the remembered verdict refuses the list, the engine never opens it and nothing
            // is answered, yet the lap must still end with the same problem; that is what shows
            // the verdict was reused.
            if (engine.openedTexts().contains(list)) {
                if (c.readable) {
                    // 51 items is one more than the 50 an entry may open, so the list is refused
                    // as too many.
                    lists(QList<QByteArray>(51, "x"));
                } else {
                    // Playing and then ending with no result is how the fake engine tells it made
                    // nothing of the file.
                    entry.onPlaying();
                    entry.onEnded({});
                }
            }
            EXPECT_TRUE(waitForEnd()) << c.name;
            EXPECT_EQ(lastResult(), 1) << c.name;
            EXPECT_EQ(entry.problem(), c.problem) << c.name;
            return engine.openedTexts().contains(list);
        };
        EXPECT_TRUE(lap()) << c.name << ": read the first time";
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(lap()) << c.name << ": read again unchanged";
        if (local) {
            QFile f(list);
            // Rewriting the file must make the remembered verdict stop applying, so the next lap
            // opens it again.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("changed");
            f.close();
            EXPECT_TRUE(lap()) << c.name << ": changed, it is read anew";
            EXPECT_FALSE(lap()) << c.name;
        }
        entry.close();
    }
}

TEST(ListVerdictStore, KeepsAtMostItsCapacityLettingTheLeastRecentlyUsedGo)
{
    // Reading a verdict counts as use: looking up net:a makes it the most recent, so adding net:c
    // pushes out net:b instead.
    ListVerdicts verdicts(2);
    verdicts.remember(QStringLiteral("net:a"), MediaProblem::TooManyItems);
    verdicts.remember(QStringLiteral("net:b"), MediaProblem::Undecodable);
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:a")), MediaProblem::TooManyItems);
    verdicts.remember(QStringLiteral("net:c"), MediaProblem::TooManyItems);
    EXPECT_EQ(verdicts.size(), 2);
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:b")), MediaProblem::None) << "least recent";
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:a")), MediaProblem::TooManyItems);
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:c")), MediaProblem::TooManyItems);
    // Nothing is kept for an item that cannot be told, nor a verdict of none.
    verdicts.remember(QString(), MediaProblem::TooManyItems);
    verdicts.remember(QStringLiteral("net:d"), MediaProblem::None);
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:a")), MediaProblem::TooManyItems);
    EXPECT_EQ(verdicts.verdict(QStringLiteral("net:c")), MediaProblem::TooManyItems);
    // identityOf gives an empty identity for a local path that does not exist and for a refused
    // address, so no verdict can be kept for either.
    EXPECT_TRUE(
        ListVerdicts::identityOf({MediaAddress::Kind::Local, "/no/such/list.asx"}).isEmpty());
    EXPECT_TRUE(ListVerdicts::identityOf({MediaAddress::Kind::Refused, "pulse://"}).isEmpty());
}

TEST_F(EntryTest, ARefusedListsVerdictIsKeptForAFewHundredListsAtMost)
{
    // A list of many large lists: each is read once, and the oldest verdicts make room.
    FakeEngine otherEngine;
    // This player keeps only three verdicts, so a fourth refused list pushes out the least recent
    // one.
    EntryPlayer small(otherEngine, EntryPlayer::Limits{.maxItems = 50,
                                                       .networkWait = 100ms,
                                                       .stallWait = 150ms,
                                                       .rememberedVerdicts = 3});
    QSignalSpy smallEnds(&small, &EntryPlayer::endOfStream);
    const auto lap = [&](const QString &address) {
        otherEngine.opened.clear();
        const qsizetype before = smallEnds.count();
        small.setFileName(file(QStringLiteral("top.asx")));
        small.onPlaying();
        // top.asx lists one address; if the engine then holds two opens, the top and that address,
        // the address was read rather than refused from memory.
        small.onEnded({{address.toUtf8()}, 1, false});
        const bool read = otherEngine.opened.size() == 2;
        if (read) {
            small.onPlaying();
            // Answering 51 items gets the list refused as too many, which is what records its
            // verdict.
            small.onEnded({QList<QByteArray>(51, "x"), 51, false});
        }
        EXPECT_EQ(smallEnds.count(), before + 1) << address.toStdString();
        return read;
    };
    // Lists 0 to 3 are each read once; with room for three verdicts, list 0's is the least recent
    // and goes when list 3's is added.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(lap(QStringLiteral("http://a.example/%1.m3u").arg(i)));
    // Lists 3 and 1 still have their verdicts, so they are refused unread; list 0 is read again
    // because its verdict was pushed out.
    EXPECT_FALSE(lap(QStringLiteral("http://a.example/3.m3u")));
    EXPECT_FALSE(lap(QStringLiteral("http://a.example/1.m3u")));
    EXPECT_TRUE(lap(QStringLiteral("http://a.example/0.m3u"))) << "its verdict made room";
}

TEST_F(EntryTest, ARunOfItemsThatAllFailEndsTheEntryEarly)
{
    const QString list = file("list.asx"), good = file("good.mp3");
    const auto dead = [](int from, int count) {
        QList<QByteArray> addresses;
        for (int i = from; i < from + count; ++i)
            addresses << "pulse://dead" + QByteArray::number(i);
        return addresses;
    };
    // 19 in a row still lets the next one play.
    entry.setFileName(list);
    // 19 failures in a row are one short of the limit, so good.mp3 still opens after them.
    lists(dead(0, 19) << uri(good));
    EXPECT_EQ(engine.openedTexts(), QStringList({list, good}));
    playsThrough();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 0);

    // The 20th gives up on the rest, with the reason of the last.
    engine.opened.clear();
    entry.setFileName(list);
    // With 25 dead addresses, the 20th failure ends the entry; good.mp3 is never opened, and the
    // problem is that of the last failure, RefusedAddress.
    lists(dead(0, 25) << uri(good));
    ASSERT_TRUE(waitUntil([&] { return ends->count() == 2; }, 2000));
    EXPECT_EQ(engine.openedTexts(), QStringList({list}));
    EXPECT_EQ(lastResult(), 1);
    EXPECT_EQ(entry.problem(), MediaProblem::RefusedAddress);
}

// Every address read counts toward the 50, lists included: top's 3 and inner0's 25 make 28, and
// inner1's 25 bring it to 53, so the entry ends as TooManyItems before any of inner1's items open.
TEST_F(EntryTest, ListsOfListsReadNoMoreAddressesThanOneEntryMayOpen)
{
    // The limit here is 50 items: a list of three lists, two of which list 25, reads 53.
    const QString top = file("top.asx");
    QList<QByteArray> inner;
    for (int i = 0; i < 3; ++i)
        inner << uri(file(QStringLiteral("inner%1.asx").arg(i)));
    const auto items = [&](int list) {
        QList<QByteArray> addresses;
        for (int i = 0; i < 25; ++i)
            addresses << uri(file(QStringLiteral("%1-%2.mp3").arg(list).arg(i)));
        return addresses;
    };
    entry.setFileName(top);
    lists(inner);
    lists(items(0));
    for (int i = 0; i < 25; ++i)
        playsThrough();
    lists(items(1));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 1);
    EXPECT_EQ(entry.problem(), MediaProblem::TooManyItems);
    EXPECT_EQ(engine.opened.size(), 28u) << "the top list, two inner lists and 25 items";
}

TEST_F(EntryTest, EachAddressPlaysOnceSoSelfListingPlaylistsEnd)
{
    const QString self = file("self.asx"), other = file("other.asx"), a = file("a.mp3");
    entry.setFileName(self);
    // Itself ten times, a pair that list each other, and one file under two spellings.
    QList<QByteArray> list(10, uri(self));
    // dir/./a.mp3 names the same file as a.mp3, and is expected to count as the same address
    // rather than play twice.
    list << uri(other) << uri(a) << uri(dir.path() + "/./a.mp3");
    lists(list);
    // These are other.asx's items, listing self and itself, so the two lists point at each other.
    lists({uri(self), uri(other)});
    playsThrough();
    EXPECT_EQ(engine.openedTexts(), QStringList({self, other, a}));
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(lastResult(), 0);
}

TEST_F(EntryTest, AnItemMovedToTheEnginesOutputMovesThereOnceHoweverOftenItIsAsked)
{
    // With the stream ready, song.mp3 starts off the engine's own output, so its move there can be
    // seen.
    engine.ready = true;
    const QString song = file("song.mp3");
    const struct {
        const char *name;
        std::function<void()> ask;
    } cases[] = {
        {"our stream lost again and again", [&] { entry.onStreamLost(); }},
        {"a picture found again and again", [&] { entry.onStreamFound(true); }},
    };
    for (const auto &c : cases) {
        engine.opened.clear();
        entry.setFileName(song);
        ASSERT_NE(engine.opened.back().route, SoundRoute::Engine) << c.name;
        entry.onPlaying();
        for (int i = 0; i < 50; ++i)
            c.ask();
        // Fifty repeated reports still give exactly two opens: the first on another route, the
        // second on the engine's.
        ASSERT_EQ(engine.opened.size(), 2u) << c.name;
        EXPECT_EQ(engine.opened.back().route, SoundRoute::Engine) << c.name;
        EXPECT_EQ(engine.opened.back().item.text, song) << c.name;
        EXPECT_TRUE(entry.isRunning()) << c.name;
        entry.stop();
    }
}

TEST_F(EntryTest, EveryKindOfFailureCountsTowardsTheRunThatEndsTheEntry)
{
    // However an item fails, by the engine, the network or standing still, 20 in a row end
    // the entry: a list of dead addresses is never tried without end.
    const QString list = file("list.asx");
    QList<QByteArray> dead;
    for (int i = 0; i < 30; ++i)
        dead << "http://192.0.2.1/" + QByteArray::number(i) + ".mp3";
    const struct {
        const char *name;
        // Cases with nothing to do fail through the entry's own waits instead, with no answer or
        // with no clock moving.
        std::function<void()> fail; // done to each item opened; nothing for a timeout
        bool engineRefuses = false;
    } cases[] = {
        {"the engine reports an error", [&] { entry.onError(); }},
        {"no stream in it",
         [&] {
             entry.onPlaying();
             entry.onEnded({});
         }},
        {"streams but nothing heard",
         [&] {
             entry.onPlaying();
             entry.onStreamFound(false);
             entry.onEnded({{}, 0, false});
         }},
        {"the engine refuses to open it", [] {}, true},
        {"no answer from the network", [] {}},
        {"started, then stands still",
         [&] {
             entry.onPlaying();
             entry.onStreamFound(false);
         }},
    };
    for (const auto &c : cases) {
        engine.opened.clear();
        engine.openWorks = true;
        ends->clear();
        entry.setFileName(list);
        // openWorks is switched off only after the list has been opened, so only its items are
        // refused.
        engine.openWorks = !c.engineRefuses;
        lists(dead);
        // handled counts the opens already answered, so each new open gets c.fail exactly once.
        std::size_t handled = 1; // the list
        // The loop also stops once more items were opened than listed, which would mean the run
        // never ended the entry.
        while (ends->isEmpty() && engine.opened.size() <= std::size_t(dead.size())) {
            if (engine.opened.size() > handled) {
                handled = engine.opened.size();
                c.fail();
            } else if (!waitUntil(
                           [&] { return !ends->isEmpty() || engine.opened.size() > handled; },
                           scaled(2000))) {
                break;
            }
        }
        // 21 opens are the list and the 20 failed items that end the run.
        EXPECT_EQ(engine.opened.size(), 21u) << c.name;
        ASSERT_EQ(ends->count(), 1) << c.name;
        EXPECT_EQ(lastResult(), 1) << c.name;
    }
    engine.openWorks = true;
}

} // namespace
