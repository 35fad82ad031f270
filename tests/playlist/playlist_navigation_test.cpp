/*
 * Drives the playlist module through table-driven navigation cases (next, previous, end of stream,
 * double-click, removals) and checks the resulting nowIndex, the fake list box's selected row and
 * the calls recorded by the fake player. Each NavCase fills the playlist with numbered paths, runs
 * an optional setup, discards the calls made so far and then runs one act, so only the act's calls
 * and failures are judged. A separate test covers moves at the 10000-entry limit. The LapGuard
 * cases replay end-of-stream results to check when automatic advance gives up.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include <QStringList>

#include "platform/platform_error.h"
#include "playlist/module1.h"
#include "support/fakes.h"
#include "support/qt_print.h"

namespace {

// Entry n of the playlist is always /m/n.mpg, so an expected player call shows which entry was
// sent; 3 gives /m/3.mpg.
QString path(int entry)
{
    return QStringLiteral("/m/%1.mpg").arg(entry);
}

// The form in which the fake player records a file it was handed, used to build expected call
// lists: set(2) is set:/m/2.mpg.
QString set(int entry)
{
    return QStringLiteral("set:") + path(entry);
}

// Recorded when playback is started; a move that plays a file shows up as set(n) followed by this.
const QString kPlay = QStringLiteral("play");

// Appends entries 1..count in order, so slot n holds path(n); a count of 0 leaves the playlist
// empty.
void addEntries(PlaylistFixture &f, int count)
{
    for (int i = 1; i <= count; ++i)
        f.module1.ListAddFile(path(i));
}

using Step = std::function<void(PlaylistFixture &)>;

const Step next = [](PlaylistFixture &f) { f.module1.ListNextFile(); };
const Step prev = [](PlaylistFixture &f) { f.module1.ListPrevFile(); };
// End of stream with result 0, which the LapGuard cases treat as a file that played.
const Step ended = [](PlaylistFixture &f) { f.module1.mediaEnded(0); };
const Step dblClick = [](PlaylistFixture &f) { f.module1.listDoubleClick(); };

// Repeats one step n times; times(3, next) on a fresh 3-entry playlist leaves entry 3 current.
Step times(int n, Step step)
{
    return [n, step](PlaylistFixture &f) {
        for (int i = 0; i < n; ++i)
            step(f);
    };
}

// Sets the fake list box's selected row directly (0-based, -1 for none), as a user click would,
// without going through the module.
Step select(int row)
{
    return [row](PlaylistFixture &f) { f.list.selected = row; };
}

// Runs the steps in order; the vector is captured by value, so the closure keeps its own copy
// after the call returns.
Step steps(std::vector<Step> all)
{
    return [all](PlaylistFixture &f) {
        for (const Step &s : all)
            s(f);
    };
}

// Removal goes by the selected row, so the row is selected first: remOneRow(1) removes entry 2.
Step remOneRow(int row)
{
    return steps({select(row), [](PlaylistFixture &f) { f.module1.remOne(); }});
}

enum class Fail { None, SetFile, Play };

struct NavCase {
    const char *name;
    int entries;
    Step setup; // may be null
    Step act;
    // nowIndex is the 1-based slot of the current entry, 0 for none, while selected is a 0-based
    // row, so a case ending on entry 3 expects 3 and 2.
    int nowIndex;
    int selected;
    QStringList calls; // what the player was sent by act
    Fail fail = Fail::None;
    // Marks acts expected to raise PlatformError; the expected state is then whatever the act had
    // reached before it failed.
    bool throws = false;
};

// Lets gtest print a parameter by its name instead of its raw contents.
void PrintTo(const NavCase &c, std::ostream *os)
{
    *os << c.name;
}

// Traced examples: PrevFromFirstWrapsToLast moves from slot 1 to 3. In
// CurrentRemovedNextGoesPastItsFollower entry 2 is current and removed, slot 2 then holds entry 3,
// and next moves to slot 3, which holds entry 4. DoubleClickWithoutRowSendsEmptyPath leaves
// nowIndex 0 and sends an empty path, after which next starts again at entry 1. A refused setFile
// leaves no recorded set call, while a refused play keeps the set call and throws nothing.
const NavCase kNavCases[] = {
    {"EmptyNext", 0, nullptr, next, 0, -1, {}},
    {"EmptyPrev", 0, nullptr, prev, 0, -1, {}},
    {"EmptyEndOfStream", 0, nullptr, ended, 0, -1, {}},
    {"OneEntryNextPlaysIt", 1, nullptr, next, 1, 0, {set(1), kPlay}},
    {"OneEntryNextWhenCurrentPlaysItAgain", 1, next, next, 1, 0, {set(1), kPlay}},
    {"OneEntryEndOfStreamPlaysItAgain", 1, next, ended, 1, 0, {set(1), kPlay}},
    {"OneEntryPrevDoesNothing", 1, next, prev, 1, 0, {}},
    {"NoneCurrentNextPlaysEntry1", 3, nullptr, next, 1, 0, {set(1), kPlay}},
    {"NoneCurrentPrevDoesNothing", 3, nullptr, prev, 0, -1, {}},
    {"NextFromLastWrapsTo1", 3, times(3, next), next, 1, 0, {set(1), kPlay}},
    {"EndOfStreamFromLastWrapsTo1", 3, times(3, next), ended, 1, 0, {set(1), kPlay}},
    {"PrevFromFirstWrapsToLast", 3, next, prev, 3, 2, {set(3), kPlay}},
    {"PrevFromMiddle", 3, times(2, next), prev, 1, 0, {set(1), kPlay}},
    {"TwoEntriesNextFrom1", 2, next, next, 2, 1, {set(2), kPlay}},
    {"TwoEntriesNextFrom2", 2, times(2, next), next, 1, 0, {set(1), kPlay}},
    {"TwoEntriesPrevFrom2", 2, times(2, next), prev, 1, 0, {set(1), kPlay}},
    {"TwoEntriesPrevFrom1", 2, next, prev, 2, 1, {set(2), kPlay}},
    // Entry 2 of 3 removed while entry 3 is current: nowIndex 3 lies above the last entry.
    {"NowAboveLastNextGoesTo1",
     3,
     steps({times(3, next), remOneRow(1)}),
     next,
     1,
     0,
     {set(1), kPlay}},
    {"NowAboveLastPrevGoesToLast",
     3,
     steps({times(3, next), remOneRow(1)}),
     prev,
     2,
     1,
     {set(3), kPlay}},
    {"CurrentRemovedNextGoesPastItsFollower",
     4,
     steps({times(2, next), remOneRow(1)}),
     next,
     3,
     2,
     {set(4), kPlay}},
    {"AfterRemAllNextDoesNothing",
     3,
     steps({next, [](PlaylistFixture &f) { f.module1.remAll(); }}),
     next,
     1,
     -1,
     {}},
    {"DoubleClickSendsPathWithoutPlay", 6, select(4), dblClick, 5, 4, {set(5)}},
    {"NextAfterDoubleClick", 6, steps({select(4), dblClick}), next, 6, 5, {set(6), kPlay}},
    {"NextAfterDoubleClickOnLast", 5, steps({select(4), dblClick}), next, 1, 0, {set(1), kPlay}},
    {"DoubleClickWithoutRowSendsEmptyPath",
     3,
     steps({times(2, next), select(-1)}),
     dblClick,
     0,
     -1,
     {"set:"}},
    {"NextAfterDoubleClickWithoutRow",
     3,
     steps({times(2, next), select(-1), dblClick}),
     next,
     1,
     0,
     {set(1), kPlay}},
    // A refused path ends the move where it failed: the state already reached stays.
    {"NextSetFileFails", 3, nullptr, next, 1, 0, {}, Fail::SetFile, true},
    {"PrevSetFileFails", 3, next, prev, 3, 2, {}, Fail::SetFile, true},
    {"EndOfStreamSetFileFails", 3, next, ended, 2, 1, {}, Fail::SetFile, true},
    {"DoubleClickSetFileFailsKeepsNowIndex",
     3,
     steps({times(2, next), select(0)}),
     dblClick,
     2,
     0,
     {},
     Fail::SetFile,
     true},
    {"NextPlayFailsIsIgnored", 3, nullptr, next, 1, 0, {set(1)}, Fail::Play},
    {"PrevPlayFailsIsIgnored", 3, next, prev, 3, 2, {set(3)}, Fail::Play},
};

class Navigation : public testing::TestWithParam<NavCase> {};

TEST_P(Navigation, MovesSelectsAndTellsThePlayer)
{
    const NavCase &c = GetParam();
    PlaylistFixture f;
    addEntries(f, c.entries);
    if (c.setup)
        c.setup(f);
    // Calls made while filling and setting up are discarded, so calls compares only what act sent.
    f.player.calls.clear();
    // The failure flags are armed after setup, so setup's moves always succeed and only act meets
    // them.
    f.player.failSetFile = c.fail == Fail::SetFile;
    f.player.failPlay = c.fail == Fail::Play;

    // The state is checked in both branches, so a throwing act must still leave nowIndex and the
    // selection where the move had got to.
    if (c.throws)
        EXPECT_THROW(c.act(f), PlatformError);
    else
        EXPECT_NO_THROW(c.act(f));

    EXPECT_EQ(f.module1.nowIndex(), c.nowIndex);
    EXPECT_EQ(f.list.selected, c.selected);
    EXPECT_EQ(f.player.calls, c.calls);
}

// Names each instance after its case's name field instead of an index.
INSTANTIATE_TEST_SUITE_P(Cases, Navigation, testing::ValuesIn(kNavCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Fills the playlist to Module1::kMaxEntries and makes the last entry current by double-click.
// From slot 10000, next and end of stream neither wrap nor call the player, while prev still moves
// to 9999 and plays it.
TEST(Navigation, NextFromEntry10000ChangesNothingAndPrevStillMoves)
{
    PlaylistFixture f;
    f.list.module1 = nullptr; // ten thousand rebuilds: keep the fake's rows empty
    addEntries(f, Module1::kMaxEntries);
    // Row 9999 is entry 10000.
    f.list.selected = 9999;
    f.module1.listDoubleClick();
    ASSERT_EQ(f.module1.nowIndex(), 10000);
    f.player.calls.clear();

    f.module1.ListNextFile();
    f.module1.mediaEnded(0);
    EXPECT_EQ(f.module1.nowIndex(), 10000);
    EXPECT_EQ(f.list.selected, 9999);
    EXPECT_TRUE(f.player.calls.isEmpty());

    f.module1.ListPrevFile();
    EXPECT_EQ(f.module1.nowIndex(), 9999);
    EXPECT_EQ(f.player.calls, QStringList({set(9999), kPlay}));
}

// The end of stream moves on past unplayable media (non-zero result) until a whole lap of
// the playlist has failed in a row.
struct LapStep {
    // Each step runs one action, then checks nowIndex and whether the player received any call.
    enum Kind { Ended, UserNext, DoubleClickRow } kind;
    int arg; // the end's result, or the double-clicked row
    int nowIndex;
    bool moved; // the player was sent a file
};

// A run of steps over one playlist of the given size, with state carried from step to step.
struct LapCase {
    const char *name;
    int entries;
    std::vector<LapStep> steps;
};

void PrintTo(const LapCase &c, std::ostream *os)
{
    *os << c.name;
}

using L = LapStep;

// WholeLapFailedStops: entry 1 starts by double-click, then entries 1, 2 and 3 fail in a row. The
// first two failures advance to 2 and 3; the third completes three failures for three entries and
// nothing more is sent. In PlayedEntryStartsTheCountAfresh the result 0 for entry 2 resets the
// run, so the stop comes only after entries 3, 1 and 2 fail.
const LapCase kLapCases[] = {
    {"WholeLapFailedStops",
     3,
     {{L::DoubleClickRow, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 3, true},
      {L::Ended, 1, 3, false},
      {L::Ended, 1, 3, false}}},
    {"SinglefailingEntryStopsAtOnce",
     1,
     {{L::DoubleClickRow, 0, 1, true}, {L::Ended, 1, 1, false}}},
    {"SinglePlayableEntryRepeats",
     1,
     {{L::DoubleClickRow, 0, 1, true}, {L::Ended, 0, 1, true}, {L::Ended, 0, 1, true}}},
    {"PlayedEntryStartsTheCountAfresh",
     3,
     {{L::DoubleClickRow, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 0, 3, true},
      {L::Ended, 1, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 2, false}}},
    {"DoubleClickAfterStopStartsNewLap",
     2,
     {{L::DoubleClickRow, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 2, false},
      {L::DoubleClickRow, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 2, false}}},
    {"UserNextAfterStopStartsNewLap",
     2,
     {{L::DoubleClickRow, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 2, false},
      {L::UserNext, 0, 1, true},
      {L::Ended, 1, 2, true},
      {L::Ended, 1, 2, false}}},
};

class LapGuard : public testing::TestWithParam<LapCase> {};

TEST_P(LapGuard, StopsMovingOnOnlyAfterAWholeLapFailed)
{
    PlaylistFixture f;
    addEntries(f, GetParam().entries);
    int i = 0;
    for (const LapStep &s : GetParam().steps) {
        // Labels any failure with its step index, since all steps share one test.
        SCOPED_TRACE(testing::Message() << "step " << i++);
        // Cleared before each step so that moved reflects only that step.
        f.player.calls.clear();
        switch (s.kind) {
        case L::Ended:
            f.module1.mediaEnded(s.arg);
            break;
        case L::UserNext:
            f.module1.ListNextFile();
            break;
        case L::DoubleClickRow:
            f.list.selected = s.arg;
            f.module1.listDoubleClick();
            break;
        }
        EXPECT_EQ(f.module1.nowIndex(), s.nowIndex);
        EXPECT_EQ(!f.player.calls.isEmpty(), s.moved);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LapGuard, testing::ValuesIn(kLapCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
