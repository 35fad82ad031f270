/*
 * Checks how the playlist module stores entries and shows them as rows: number and file name in
 * each row, removal by selected row, empty slots around the stored entries, the 10000-entry limit,
 * the file-name rule of PathFileName, and paths whose bytes aren't UTF-8. Most cases append paths
 * through the fixture, run an optional act, and compare the fake list box's rows with the module's
 * own row texts and slots. Further tests check when the player is asked to get ready and that
 * appends and removals leave nowIndex on its slot.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include <QStringList>

#include "platform/local_path.h"
#include "playlist/module1.h"
#include "support/fakes.h"
#include "support/qt_print.h"

namespace {

/// List1 for the full playlist: counts rebuilds without building ten thousand rows each time.
struct CountingListBox : ListBoxPort {
    // Keeps only the row count, not row texts, so 10000 appends stay cheap; resets counts the
    // rebuilds so a test can tell whether one happened.
    int rows = 0;
    int selected = -1;
    int resets = 0;
    void resetRows(int rowCount) override
    {
        rows = rowCount;
        // A rebuild drops the selection, as the fixture's list box is expected to.
        selected = -1;
        ++resets;
    }
    int selectedRow() const override { return selected; }
    void selectRow(int row) override { selected = row; }
};

// Four paths with different endings used by the removal cases; row i shows the file name of path
// i+1.
const QStringList kFour{"/m/a.mpg", "/m/b.mp3", "/m/c.avi", "/m/d.wma"};

struct StoreCase {
    const char *name;
    QStringList paths;
    std::function<void(PlaylistFixture &)> act; // runs after the paths are appended
    // Expected row texts: the 1-based entry number, two spaces, then the file name, or the number
    // alone when no name can be taken.
    QStringList rows;
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

auto selectThenRemOne(int row)
{
    return [row](PlaylistFixture &f) {
        f.list.selected = row;
        f.module1.remOne();
    };
}

// RemOneTwiceRemovesSelectedThenEntry1: row 2 removes c.avi and leaves a, b, d; the rebuild clears
// the selection, so the second remOne falls back to entry 1 and leaves b and d. In
// SeparatorBeyond500ShowsNumberAlone the path is 503 characters and its last separator is the
// 501st from the end, outside the searched window.
const StoreCase kStoreCases[] = {
    {"ThreeAppendsShowInOrder",
     {"/m/a.mpg", "/m/b.mp3", "/m/c.avi"},
     nullptr,
     {"1  a.mpg", "2  b.mp3", "3  c.avi"}},
    {"SamePathTwiceGivesTwoEntries", {"/m/a.mpg", "/m/a.mpg"}, nullptr, {"1  a.mpg", "2  a.mpg"}},
    {"PathWithoutSeparatorShowsNumberAlone", {"a.mpg"}, nullptr, {"1  "}},
    {"PathEndingInSeparatorShowsNumberAlone", {"/m/"}, nullptr, {"1  "}},
    {"SeparatorBeyond500ShowsNumberAlone", {"/m/" + QString(500, 'x')}, nullptr, {"1  "}},
    {"DoubledSeparatorShowsNameAlone", {"//x.mpg"}, nullptr, {"1  x.mpg"}},
    {"RemOneRemovesTheSelectedRowsEntry",
     kFour,
     selectThenRemOne(2),
     {"1  a.mpg", "2  b.mp3", "3  d.wma"}},
    {"RemOneWithoutSelectionRemovesEntry1",
     kFour,
     selectThenRemOne(-1),
     {"1  b.mp3", "2  c.avi", "3  d.wma"}},
    {"RemOneTwiceRemovesSelectedThenEntry1",
     kFour,
     [](PlaylistFixture &f) {
         selectThenRemOne(2)(f);
         f.module1.remOne(); // the rebuild left no row selected
     },
     {"1  b.mp3", "2  d.wma"}},
    {"RemOneOnLastRowRemovesLastEntry",
     kFour,
     selectThenRemOne(3),
     {"1  a.mpg", "2  b.mp3", "3  c.avi"}},
    {"RemOneOnOnlyEntryEmptiesThePlaylist", {"/m/a.mpg"}, selectThenRemOne(0), {}},
    {"RemOneOnEmptyPlaylistThenAppendShowsRow1",
     {},
     [](PlaylistFixture &f) {
         // remOne on an empty playlist must leave it usable: the next append becomes row 1.
         f.module1.remOne();
         f.module1.ListAddFile("/m/z.mpg");
     },
     {"1  z.mpg"}},
    {"RemAllEmptiesThePlaylist", kFour, [](PlaylistFixture &f) { f.module1.remAll(); }, {}},
    {"RemAllOnEmptyPlaylist", {}, [](PlaylistFixture &f) { f.module1.remAll(); }, {}},
    {"AppendAfterRemAllStartsAt1",
     kFour,
     [](PlaylistFixture &f) {
         f.module1.remAll();
         f.module1.ListAddFile("/m/z.mpg");
     },
     {"1  z.mpg"}},
};

class PlaylistStore : public testing::TestWithParam<StoreCase> {};

TEST_P(PlaylistStore, RowsAndSlotsAfterChanges)
{
    const StoreCase &c = GetParam();
    PlaylistFixture f;
    f.add(c.paths);
    if (c.act)
        c.act(f);

    EXPECT_EQ(f.list.rows, c.rows);
    EXPECT_EQ(f.list.selected, -1) << "a rebuilt list has no selected row";
    const int count = f.module1.fileCount();
    // ASSERT stops here on a count mismatch, so the loops below never index past the rows.
    ASSERT_EQ(count, c.rows.size());
    // Both ends of the playlist are marked by empty slots, also where an entry was removed.
    EXPECT_TRUE(f.module1.entry(0).isEmpty());
    // Slots from count+1 up to one past the number of paths ever appended must be empty; kFour
    // after remAll checks slots 1 to 5, so removed entries leave no stale path behind.
    for (int slot = count + 1; slot <= c.paths.size() + 1; ++slot)
        EXPECT_TRUE(f.module1.entry(slot).isEmpty()) << "slot " << slot;
    // The module's own text for each row must match what the list box was given.
    for (int slot = 1; slot <= count; ++slot)
        EXPECT_EQ(f.module1.rowText(slot - 1), f.list.rows.at(slot - 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaylistStore, testing::ValuesIn(kStoreCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct NameCase {
    const char *name;
    QString path;
    QString fileName;
};

void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << c.name;
}

// In SeparatorIs500thFromEnd the path is 502 characters and its last separator is the 500th from
// the end, so the 499 characters after it are returned; one more character makes it the 501st and
// the result is empty.
const NameCase kNameCases[] = {
    {"AfterLastSeparator", "/home/u/Videos/clip.mpg", "clip.mpg"},
    {"SeparatorFirst", "/x", "x"},
    {"JapaneseName", "/動画/映画.mpg", "映画.mpg"},
    {"DoubledSeparator", "//x.mpg", "x.mpg"},
    {"NoSeparator", "clip.mpg", ""},
    {"BackslashIsOrdinary", "/m/a\\b.mpg", "a\\b.mpg"},
    {"EndsInSeparator", "/m/", ""},
    {"Empty", "", ""},
    // The separator is looked for among the last 500 characters only.
    {"SeparatorIs500thFromEnd", "/a/" + QString(499, 'y'), QString(499, 'y')},
    {"SeparatorIs501stFromEnd", "/a/" + QString(500, 'y'), ""},
    {"WholePathOf500StartsWithSeparator", "/" + QString(499, 'y'), QString(499, 'y')},
};

class PathFileNameCases : public testing::TestWithParam<NameCase> {};

TEST_P(PathFileNameCases, GivesTheFileNamePart)
{
    EXPECT_EQ(PathFileName(GetParam().path), GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathFileNameCases, testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

// The first entry into an empty playlist asks once, the second path of the same add asks nothing,
// and emptying with remAll and then adding again asks a second time.
TEST(PlaylistStore, TheFirstEntryOfAnEmptyPlaylistGetsThePlayerReady)
{
    PlaylistFixture f;
    EXPECT_EQ(f.player.warmUps, 0) << "an empty playlist needs no engine";
    f.add({"/m/a.mpg", "/m/b.mp3"});
    EXPECT_EQ(f.player.warmUps, 1);
    f.module1.remAll();
    f.add({"/m/c.avi"});
    EXPECT_EQ(f.player.warmUps, 2) << "asked again; the player makes its engine only once";
    EXPECT_TRUE(f.player.calls.isEmpty()) << "getting ready plays nothing";
}

// After two nexts entry 2 is current. Appending, removing the current row and emptying never move
// nowIndex, so after remOne slot 2 holds /m/3.mpg and after remAll it holds nothing.
TEST(PlaylistStore, AppendsAndRemovalsLeaveNowIndexOnItsSlot)
{
    PlaylistFixture f;
    f.add({"/m/1.mpg", "/m/2.mpg", "/m/3.mpg"});
    f.module1.ListNextFile();
    f.module1.ListNextFile();
    ASSERT_EQ(f.module1.nowIndex(), 2);

    f.module1.ListAddFile("/m/4.mpg");
    EXPECT_EQ(f.module1.nowIndex(), 2);

    f.list.selected = 1; // the current entry's row
    f.module1.remOne();
    EXPECT_EQ(f.module1.nowIndex(), 2);
    EXPECT_EQ(f.module1.currentPath(), "/m/3.mpg") << "the slot now holds the following entry";

    f.module1.remAll();
    EXPECT_EQ(f.module1.nowIndex(), 2);
    EXPECT_TRUE(f.module1.currentPath().isEmpty());
    // Removals leave the player alone.
    EXPECT_EQ(f.player.calls, QStringList({"set:/m/1.mpg", "play", "set:/m/2.mpg", "play"}));
}

TEST(PlaylistStore, HoldsAtMost10000EntriesAndRefusesTheNextWithoutRebuilding)
{
    // The counting list box replaces the fixture's list so ten thousand rebuilds stay cheap.
    CountingListBox list;
    FakeMediaPlayer player;
    Module1 module1(list, player);
    for (int i = 1; i <= Module1::kMaxEntries; ++i)
        ASSERT_TRUE(module1.ListAddFile(QStringLiteral("/m/%1.mpg").arg(i))) << i;
    EXPECT_EQ(list.rows, 10000);
    EXPECT_EQ(module1.rowText(9999), "10000  10000.mpg");
    // A selection that must survive, to show that a refused append doesn't rebuild the list.
    list.selected = 5;
    const int resets = list.resets;

    // The 10001st append returns false and changes neither the entries nor the list.
    EXPECT_FALSE(module1.ListAddFile("/m/extra.mpg"));
    EXPECT_EQ(module1.fileCount(), 10000);
    EXPECT_EQ(module1.entry(10000), "/m/10000.mpg");
    EXPECT_EQ(list.resets, resets);
    EXPECT_EQ(list.selected, 5) << "the list was left as it was";

    // Room again after a removal.
    module1.remOne();
    EXPECT_TRUE(module1.ListAddFile("/m/extra.mpg"));
    EXPECT_EQ(module1.rowText(9999), "10000  extra.mpg");
}

TEST(PlaylistStore, NameWithBytesThatAreNotUtf8KeepsThemAndShowsReplacementCharacters)
{
    PlaylistFixture f;
    // pathFromLocalBytes keeps the byte that isn't UTF-8 recoverable: localPathBytes gives back
    // the exact bytes, while the row shows U+FFFD in its place.
    const QString path = pathFromLocalBytes(QByteArray("/m/song-\xff.mp3"));
    f.add({path});
    EXPECT_EQ(localPathBytes(f.module1.entry(1)), QByteArray("/m/song-\xff.mp3"));
    EXPECT_EQ(f.list.rows, QStringList{QStringLiteral("1  song-\uFFFD.mp3")});
}

} // namespace
