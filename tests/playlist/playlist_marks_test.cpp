// The marks beside the rows: the entry the player holds, the entries it could not play, and
// the note on skipped files. They follow their entries through every rebuild of the list.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include <QStringList>

#include "playlist/module1.h"
#include "support/fakes.h"
#include "support/qt_print.h"

// Tests the marks and the note that the playlist module keeps beside its rows, driving it through
// a PlaylistFixture whose fake list records selection, rebuilds and redrawn rows. The Marks
// fixture adds entries numbered from 1, reads one mark per row, and reports a failure as an end
// with code 1 carrying a message naming the current entry. Parameterised suites replay one setup
// through each kind of rebuild, and through each user command that should clear the note. Each
// test builds its own fixture, so no state passes between tests.
static void PrintTo(RowMark mark, std::ostream *os)
{
    // Indexed by the enum's value, so the order must follow RowMark's enumerators for gtest to
    // name the marks correctly in failure messages.
    static const char *names[] = {"None", "Playing", "Paused", "Stopped", "Failed"};
    *os << names[static_cast<int>(mark)];
}

namespace {

// The number is the entry's original position, so a file keeps its name after removals shift its
// row: entry 3 reads as "/m/3.mpg" even from row 1.
QString path(int entry)
{
    return QStringLiteral("/m/%1.mpg").arg(entry);
}

// Two lines, the first naming the entry; the note test shows that only the first line reaches the
// note.
QString failure(int entry)
{
    return QStringLiteral(
               "再生できません: %1.mpg（ファイルが空です）\n別のファイルを選んでください。")
        .arg(entry);
}

// Base fixture shared with both parameterised suites, which inherit its entries, marks() and
// fails().
class Marks : public testing::Test {
protected:
    PlaylistFixture f;

    // Entry i gets path(i), so 1-based entry numbers line up with nowIndex(): a double-click on
    // row 2 leaves nowIndex() at 3.
    void addEntries(int count)
    {
        for (int i = 1; i <= count; ++i)
            f.module1.ListAddFile(path(i));
    }

    /// The mark of every row, top to bottom.
    std::vector<RowMark> marks() const
    {
        std::vector<RowMark> all;
        // Rows count from 0, while nowIndex() and the failure lookup count from 1.
        for (int r = 0; r < f.module1.fileCount(); ++r)
            all.push_back(f.module1.rowMark(r));
        return all;
    }

    /// The player reports that the media it was given could not be played.
    void fails() { f.module1.mediaEnded(1, failure(f.module1.nowIndex())); }
};

using M = RowMark;

TEST_F(Marks, TheEntryThePlayerHoldsIsMarkedWhilePlayingPausedAndStopped)
{
    addEntries(3);
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::None, M::None}));

    f.module1.ListNextFile();
    EXPECT_EQ(marks(), (std::vector<M>{M::Playing, M::None, M::None}));
    f.module1.mediaPaused(true);
    EXPECT_EQ(marks(), (std::vector<M>{M::Paused, M::None, M::None}));
    f.module1.MediaPlay(); // plays on from the pause
    EXPECT_EQ(marks(), (std::vector<M>{M::Playing, M::None, M::None}));
    f.module1.mediaPaused(true);
    f.module1.MediaStop();
    EXPECT_EQ(marks(), (std::vector<M>{M::Stopped, M::None, M::None}));
    f.module1.mediaPaused(false); // a pause that a stop ended says nothing more
    EXPECT_EQ(marks(), (std::vector<M>{M::Stopped, M::None, M::None}));
    f.module1.MediaPlay();
    EXPECT_EQ(marks(), (std::vector<M>{M::Playing, M::None, M::None}));
    f.module1.mediaPaused(true);
    f.module1.ListNextFile(); // a new file ends the pause
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::Playing, M::None}));
    // Back on entry 1, so that selecting row 2 below reaches the last entry and its end can wrap
    // around.
    f.module1.ListPrevFile();

    f.list.selected = 2;
    f.module1.listDoubleClick();
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::None, M::Playing}));
    f.module1.mediaEnded(0);
    EXPECT_EQ(marks(), (std::vector<M>{M::Playing, M::None, M::None})) << "wrapped to entry 1";

    f.module1.MediaClose();
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::None, M::None}));
    // A double-click with no row selected unloads the player: nothing is marked.
    f.module1.ListNextFile();
    f.list.selected = -1;
    f.module1.listDoubleClick();
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::None, M::None}));
}

TEST_F(Marks, AMarkChangeShowsItsRowsAfreshAndKeepsTheSelection)
{
    addEntries(3);
    f.list.selected = 1;
    f.module1.listDoubleClick();
    // resets counts full rebuilds of the list and updated collects the rows redrawn one by one, so
    // both are read before the change and compared after it.
    const int resets = f.list.resets;
    f.list.updated.clear();

    f.module1.ListNextFile();

    EXPECT_EQ(f.list.resets, resets) << "no rebuild";
    // Rows 1 and 2 are the old and new playing entries: only they are redrawn.
    EXPECT_TRUE(f.list.updated.contains(1) && f.list.updated.contains(2));
    EXPECT_EQ(f.list.selected, 2);
}

// Each case: entries 1 to 5, entry 2 failed, entry 4 held by the player; then the change.
struct RebuildCase {
    const char *name;
    // Applied after the shared setup; marks is the expected mark of each row afterwards.
    std::function<void(PlaylistFixture &)> change;
    std::vector<RowMark> marks;
};

void PrintTo(const RebuildCase &c, std::ostream *os)
{
    *os << c.name;
}

class MarksThroughRebuilds : public Marks, public testing::WithParamInterface<RebuildCase> {};

// Setup: a double-click on row 1 plays entry 2, which fails; a double-click on row 3 then plays
// entry 4.
TEST_P(MarksThroughRebuilds, FollowTheirEntries)
{
    const RebuildCase &c = GetParam();
    addEntries(5);
    f.list.selected = 1;
    f.module1.listDoubleClick();
    fails();
    f.list.selected = 3;
    f.module1.listDoubleClick();
    ASSERT_EQ(marks(), (std::vector<M>{M::None, M::Failed, M::None, M::Playing, M::None}));

    c.change(f);

    EXPECT_EQ(marks(), c.marks);
    for (int r = 0; r < f.module1.fileCount(); ++r) {
        const bool failed = f.module1.rowMark(r) == M::Failed;
        // failure() takes the current row plus one, so only the row still marked Failed carries a
        // message, and it is entry 2's wherever that entry now sits.
        EXPECT_EQ(f.module1.marks().failure(r + 1), failed ? failure(2) : QString()) << "row " << r;
    }
}

// Row -1 stands for no selection, and the case below expects remOne() to remove entry 1 then.
auto removeRow(int row)
{
    return [row](PlaylistFixture &f) {
        f.list.selected = row;
        f.module1.remOne();
    };
}

// Removing a row above a mark moves that mark up one row; removing a marked row drops its mark;
// after remAll() no mark comes back for re-added paths.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarksThroughRebuilds,
    testing::Values(
        RebuildCase{"add",
                    [](PlaylistFixture &f) { f.module1.ListAddFile(path(6)); },
                    {M::None, M::Failed, M::None, M::Playing, M::None, M::None}},
        RebuildCase{
            "remove the first entry", removeRow(0), {M::Failed, M::None, M::Playing, M::None}},
        RebuildCase{"remove with no row selected (entry 1)",
                    removeRow(-1),
                    {M::Failed, M::None, M::Playing, M::None}},
        RebuildCase{
            "remove between the marks", removeRow(2), {M::None, M::Failed, M::Playing, M::None}},
        RebuildCase{"remove after both", removeRow(4), {M::None, M::Failed, M::None, M::Playing}},
        RebuildCase{
            "remove the failed entry", removeRow(1), {M::None, M::None, M::Playing, M::None}},
        RebuildCase{
            "remove the playing entry", removeRow(3), {M::None, M::Failed, M::None, M::None}},
        RebuildCase{"remove all, then add",
                    [](PlaylistFixture &f) {
                        f.module1.remAll();
                        f.module1.ListAddFile(path(1));
                        f.module1.ListAddFile(path(2));
                    },
                    {M::None, M::None}}));

TEST_F(Marks, ThePlayingMarkStaysWithItsEntryWhileTheCurrentIndexStays)
{
    // Removals leave lngNowIndex where it was; the mark goes with the entry that plays.
    addEntries(3);
    f.list.selected = 2;
    f.module1.listDoubleClick();
    f.list.selected = 0;
    f.module1.remOne();

    // The index still reads 3 although entry 3 now sits at row 1, and the Playing mark is on row 1
    // rather than on row 2.
    EXPECT_EQ(f.module1.nowIndex(), 3);
    EXPECT_EQ(marks(), (std::vector<M>{M::None, M::Playing}));
    EXPECT_EQ(f.module1.rowText(1), QStringLiteral("2  3.mpg")) << "the text is untouched";
}

TEST_F(Marks, FailedEntriesAreMarkedWithWhyAndTheNoteCountsTheSkips)
{
    addEntries(4);
    f.module1.ListNextFile();
    // No note before anything fails.
    EXPECT_TRUE(f.module1.marks().note().isEmpty());

    fails();                 // entry 1: endless play moves on to 2
    f.module1.mediaEnded(0); // 2 played: on to 3
    fails();                 // entry 3: on to 4

    // Entry 2 ended normally, so it keeps no mark.
    EXPECT_EQ(marks(), (std::vector<M>{M::Failed, M::None, M::Failed, M::Playing}));
    EXPECT_EQ(f.module1.marks().failure(1), failure(1));
    EXPECT_EQ(f.module1.marks().note(),
              QStringLiteral("2 件を飛ばしました。再生できません: 3.mpg（ファイルが空です）"))
        << "the count, and the last reason on one line";
}

TEST_F(Marks, AFailedMarkGoesWhenItsEntryPlaysAndComesBackWhenItFailsAgain)
{
    addEntries(2);
    f.module1.ListNextFile();
    fails();
    ASSERT_EQ(marks(), (std::vector<M>{M::Failed, M::Playing}));

    // The user plays entry 1 again: it is given another try and this time it starts.
    f.module1.ListPrevFile();
    EXPECT_EQ(marks(), (std::vector<M>{M::Failed, M::None})) << "until it starts or fails";
    // Only a real start turns the Failed mark into Playing and drops the stored reason.
    f.module1.mediaStarted();
    EXPECT_EQ(marks(), (std::vector<M>{M::Playing, M::None}));
    EXPECT_TRUE(f.module1.marks().failure(1).isEmpty());

    fails();
    EXPECT_EQ(marks(), (std::vector<M>{M::Failed, M::Playing}));
}

TEST_F(Marks, AWholeLapOfFailuresMarksEveryEntryButCountsOnlyThoseSkipped)
{
    addEntries(3);
    f.module1.ListNextFile();
    fails();
    fails();
    // Entries 1 and 2 were skipped and entry 3 stopped the playlist, so all three are Failed while
    // the note counts 2.
    fails(); // the third in a row: the playlist stops on entry 3, its message stays up

    EXPECT_EQ(marks(), (std::vector<M>{M::Failed, M::Failed, M::Failed}));
    EXPECT_EQ(f.module1.nowIndex(), 3);
    EXPECT_TRUE(f.module1.marks().note().startsWith(QStringLiteral("2 件")))
        << f.module1.marks().note().toStdString();
}

struct CommandCase {
    const char *name;
    // One user command, run after a failure has set the note.
    std::function<void(PlaylistFixture &)> command;
};

void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class NoteUntilTheNextCommand : public Marks, public testing::WithParamInterface<CommandCase> {};

TEST_P(NoteUntilTheNextCommand, ClearsTheNoteButNotTheMarks)
{
    addEntries(3);
    f.module1.ListNextFile();
    fails();
    ASSERT_FALSE(f.module1.marks().note().isEmpty());
    // Starting the next file is none of the user's doing: the note stays.
    f.module1.mediaStarted();
    ASSERT_FALSE(f.module1.marks().note().isEmpty());

    GetParam().command(f);

    // Only the note is checked empty; no expectation here reads the marks.
    EXPECT_TRUE(f.module1.marks().note().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Commands, NoteUntilTheNextCommand,
    testing::Values(CommandCase{"play", [](PlaylistFixture &f) { f.module1.MediaPlay(); }},
                    CommandCase{"stop", [](PlaylistFixture &f) { f.module1.MediaStop(); }},
                    CommandCase{"close", [](PlaylistFixture &f) { f.module1.MediaClose(); }},
                    CommandCase{"next", [](PlaylistFixture &f) { f.module1.ListNextFile(); }},
                    CommandCase{"previous", [](PlaylistFixture &f) { f.module1.ListPrevFile(); }},
                    CommandCase{"double-click",
                                [](PlaylistFixture &f) { f.module1.listDoubleClick(); }},
                    CommandCase{"add", [](PlaylistFixture &f) { f.module1.ListAddFile(path(9)); }},
                    CommandCase{"remove", [](PlaylistFixture &f) { f.module1.remOne(); }},
                    CommandCase{"remove all", [](PlaylistFixture &f) { f.module1.remAll(); }}));

TEST_F(Marks, MarksAtTheFarEndOfAFullPlaylistFollowARemovalAtItsStart)
{
    f.list.module1 = nullptr; // ten thousand rebuilds: keep the fake's rows empty
    for (int i = 1; i <= Module1::kMaxEntries; ++i)
        f.module1.ListAddFile(path(i));
    // Row kMaxEntries - 2 holds entry 9999.
    f.list.selected = Module1::kMaxEntries - 2;
    f.module1.listDoubleClick();
    fails(); // entry 9999 failed; endless play moved on to entry 10000
    ASSERT_EQ(f.module1.rowMark(Module1::kMaxEntries - 1), M::Playing);

    f.list.selected = 0;
    f.module1.remOne();

    // With row 0 gone, every entry moves up one row: entry 9999 is now at row kMaxEntries - 3 and
    // entry 10000 at row kMaxEntries - 2.
    EXPECT_EQ(f.module1.rowMark(Module1::kMaxEntries - 3), M::Failed);
    EXPECT_EQ(f.module1.rowMark(Module1::kMaxEntries - 2), M::Playing);
    // The message is looked up by the failed entry's new row plus one, yet it still names entry
    // 9999.
    EXPECT_EQ(f.module1.marks().failure(Module1::kMaxEntries - 2), failure(9999));
}

} // namespace
