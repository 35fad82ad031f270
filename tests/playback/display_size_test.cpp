/*
 * Tests the display-size handlers against a fake player and menu. sizeTypeClick unchecks all four
 * menu marks, sets the size and then marks the chosen item. toolbar2ButtonMenuClick sets a size
 * only for exact entry text and leaves the marks alone. pictureDoubleClick and form1KeyDown switch
 * full screen on and off, and Escape outside full screen closes the window through the unload
 * callback. standInPlace centres the logo in a room without enlarging it. The menu logs into the
 * player's call list, so the tests see marks and size requests in one order.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <QRect>
#include <QStringList>

#include "playback/display_size.h"
#include "platform/platform_error.h"
#include "support/fakes.h"
#include "support/qt_print.h"

namespace {

/// The four check marks, logged into the player's call list so that the order of marks and
/// size requests shows in one sequence.
class FakeSizeMenu : public SizeMenuPort {
public:
    explicit FakeSizeMenu(QStringList &log) : m_log(log) {}

    // Index 0 is padding so that array indexes match menu items 1 to 4, which are the only ones
    // checkedItems reads.
    bool checked[5] = {false, false, true, false, false}; // item 2 ("100%") at start

    void setChecked(int index, bool on) override
    {
        // Logged as check:N or uncheck:N into the same list the player writes size:N to.
        m_log << QStringLiteral("%1:%2").arg(on ? "check" : "uncheck").arg(index);
        checked[index] = on;
    }

    QList<int> checkedItems() const
    {
        QList<int> items;
        for (int i = 1; i <= 4; ++i)
            if (checked[i])
                items << i;
        return items;
    }

private:
    QStringList &m_log;
};

/// Reports its size but refuses every new one.
class SizeRefusingPlayer : public FakeMediaPlayer {
public:
    void setDisplaySize(DisplaySize) override
    {
        // Throws before anything is stored, so size keeps whatever the test set and calls gets no
        // size entry.
        throw PlatformError(QStringLiteral("size refused"));
    }
};

// This is what sizeTypeClick logs first on every call, whether or not the index is valid.
const QStringList kUncheckAll{"uncheck:1", "uncheck:2", "uncheck:3", "uncheck:4"};

struct DisplaySizeFixture : testing::Test {
    FakeMediaPlayer player;
    FakeSizeMenu menu{player.calls};
    int unloads = 0;
    std::function<void()> unload = [this] { ++unloads; };
};

struct MenuCase {
    int index;
    int size; // -1: no size is set
};

class SizeTypeClick : public DisplaySizeFixture, public testing::WithParamInterface<MenuCase> {};

TEST_P(SizeTypeClick, UnchecksAllThenSetsTheSizeThenMarksTheItem)
{
    const MenuCase c = GetParam();
    // Starting from 2 shows that an invalid index leaves the size alone.
    player.size = 2;
    sizeTypeClick(c.index, player, menu);

    QStringList expected = kUncheckAll;
    // Only items 1 to 4 go on to set a size and mark the item; 0 and 5 stop after unchecking and
    // leave no item marked.
    if (c.size >= 0)
        expected << QStringLiteral("size:%1").arg(c.size)
                 << QStringLiteral("check:%1").arg(c.index);
    EXPECT_EQ(player.calls, expected);
    EXPECT_EQ(player.size, c.size >= 0 ? c.size : 2);
    EXPECT_EQ(menu.checkedItems(), c.size >= 0 ? QList<int>{c.index} : QList<int>{});
}

// 50 % comes before 100 % in the menu, so the mapping is not index - 1.
INSTANTIATE_TEST_SUITE_P(Items, SizeTypeClick,
                         testing::Values(MenuCase{1, 1}, MenuCase{2, 0}, MenuCase{3, 2},
                                         MenuCase{4, 3}, MenuCase{0, -1}, MenuCase{5, -1}));

TEST_F(DisplaySizeFixture, ChoosingTheMarkedItemAgainRemarksIt)
{
    // The fixture starts with item 2 marked, and choosing it again still runs the full uncheck,
    // size, check order.
    sizeTypeClick(2, player, menu);
    EXPECT_EQ(player.calls, kUncheckAll + QStringList({"size:0", "check:2"}));
    EXPECT_EQ(menu.checkedItems(), QList<int>{2});
}

TEST_F(DisplaySizeFixture, RefusedSizeFromTheMenuLeavesEveryItemUnmarked)
{
    SizeRefusingPlayer refusing;
    FakeSizeMenu refusingMenu{refusing.calls};
    // Unchecking comes before the size is set, so a refused size throws with every mark already
    // cleared.
    EXPECT_THROW(sizeTypeClick(3, refusing, refusingMenu), PlatformError);
    EXPECT_EQ(refusing.calls, kUncheckAll);
    EXPECT_TRUE(refusingMenu.checkedItems().isEmpty());
}

struct EntryCase {
    const char *text;
    int size; // -1: nothing happens
};

class DropDownEntry : public DisplaySizeFixture, public testing::WithParamInterface<EntryCase> {};

TEST_P(DropDownEntry, SetsTheSizeByExactTextAndLeavesTheMarks)
{
    const EntryCase c = GetParam();
    // Matching is on exact text, so the spaced, half-width and other variant strings in Entries
    // set nothing.
    toolbar2ButtonMenuClick(QString::fromUtf8(c.text), player);
    EXPECT_EQ(player.calls,
              c.size >= 0 ? QStringList{QStringLiteral("size:%1").arg(c.size)} : QStringList{});
    EXPECT_EQ(menu.checkedItems(), QList<int>{2});
}

INSTANTIATE_TEST_SUITE_P(Entries, DropDownEntry,
                         testing::Values(EntryCase{"50%", 1}, EntryCase{"100%", 0},
                                         EntryCase{"200%", 2}, EntryCase{"フルスクリーン", 3},
                                         EntryCase{"表示サイズ", -1}, EntryCase{"50 %", -1},
                                         EntryCase{"ﾌﾙｽｸﾘｰﾝ", -1}, EntryCase{"", -1}));

TEST_F(DisplaySizeFixture, DropDownAfterMenuKeepsTheMenuMark)
{
    sizeTypeClick(3, player, menu);
    toolbar2ButtonMenuClick(QStringLiteral("50%"), player);
    EXPECT_EQ(player.size, 1);
    EXPECT_EQ(menu.checkedItems(), QList<int>{3});
}

TEST_F(DisplaySizeFixture, DoubleClickOnThePictureTogglesFullScreenAndLeavesTheMarks)
{
    sizeTypeClick(1, player, menu);
    // From 50% a double click goes to full screen (3) and then back to 0, the 100% size, not to
    // the size it left.
    for (int expected : {3, 0, 3}) {
        pictureDoubleClick(player);
        EXPECT_EQ(player.size, expected);
    }
    EXPECT_EQ(menu.checkedItems(), QList<int>{1});
}

TEST_F(DisplaySizeFixture, EscapeLeavesFullScreenThenClosesOnTheSecondPress)
{
    sizeTypeClick(4, player, menu);
    player.calls.clear();

    // In full screen, Escape only sets size 0 and does not unload; at size 0 the next press
    // unloads without asking for a size.
    form1KeyDown(kKeyCodeEscape, 0, player, unload);
    EXPECT_EQ(player.calls, QStringList{"size:0"});
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(menu.checkedItems(), QList<int>{4}); // the mark still says full screen

    form1KeyDown(kKeyCodeEscape, 0, player, unload);
    EXPECT_EQ(player.calls, QStringList{"size:0"});
    EXPECT_EQ(unloads, 1);
}

TEST_F(DisplaySizeFixture, EscapeOutsideFullScreenClosesWhateverTheModifiers)
{
    for (int size : {0, 1, 2}) {
        for (int shift : {0, 1, 2, 4, 7}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " shift " << shift);
            player.size = size;
            player.calls.clear();
            unloads = 0;
            // Outside full screen, no shift value changes the outcome: Escape unloads and makes no
            // size call.
            form1KeyDown(kKeyCodeEscape, shift, player, unload);
            EXPECT_EQ(unloads, 1);
            EXPECT_TRUE(player.calls.isEmpty());
        }
    }
}

TEST_F(DisplaySizeFixture, EscapeWithModifiersLeavesFullScreen)
{
    for (int shift : {1, 2, 4}) {
        player.size = 3;
        form1KeyDown(kKeyCodeEscape, shift, player, unload);
        EXPECT_EQ(player.size, 0);
    }
    EXPECT_EQ(unloads, 0);
}

TEST_F(DisplaySizeFixture, OtherKeysDoNothing)
{
    player.size = 3;
    for (int key : {0, 13, 26, 28, 32, 81, 27 + 256})
        form1KeyDown(key, 0, player, unload);
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_EQ(unloads, 0);
}

TEST_F(DisplaySizeFixture, UnreadableSizeStopsEscapeBeforeAnything)
{
    // Reading the size fails first, so Escape neither sets a size nor unloads.
    player.failSize = true;
    EXPECT_THROW(form1KeyDown(kKeyCodeEscape, 0, player, unload), PlatformError);
    EXPECT_TRUE(player.calls.isEmpty());
    EXPECT_EQ(unloads, 0);
}

TEST_F(DisplaySizeFixture, RefusedDefaultSizeAtFullScreenKeepsTheWindow)
{
    SizeRefusingPlayer refusing;
    refusing.size = 3;
    // The refused return to size 0 throws before the unload, so the window stays and the size
    // remains 3.
    EXPECT_THROW(form1KeyDown(kKeyCodeEscape, 0, refusing, unload), PlatformError);
    EXPECT_EQ(refusing.size, 3);
    EXPECT_EQ(unloads, 0);
}

// The logo standing in for a picture: the 319 x 152 logo in rooms around its size.
struct StandInCase {
    const char *name;
    QSize image;
    QRect room;
    QRect place;
};

void PrintTo(const StandInCase &c, std::ostream *os)
{
    *os << c.name;
}

class StandInPlace : public testing::TestWithParam<StandInCase> {};

TEST_P(StandInPlace, CentredWholeInItsAspectAndNeverEnlarged)
{
    const StandInCase &c = GetParam();
    const QRect place = standInPlace(c.image, c.room);
    EXPECT_EQ(place, c.place);
    if (place.isEmpty())
        return;
    EXPECT_TRUE(c.room.contains(place));
    // The aspect kept to within a pixel of rounding.
    EXPECT_NEAR(double(place.width()) / place.height(), double(c.image.width()) / c.image.height(),
                2.0 / place.height());
}

// Worked cases: in a 1280 x 800 room the logo keeps 319 x 152 and sits at ((1280-319)/2,
// (800-152)/2) = (480, 324), with the half dropped. At 160 wide the height scales to 152*160/319 =
// 76, centred at y = (400-76)/2 = 162. At 76 high the width is 319*76/152 = 159.5, shown as 159 at
// x = 240. At 1 wide the height is under a pixel, so nothing is placed.
INSTANTIATE_TEST_SUITE_P(
    Rooms, StandInPlace,
    testing::Values(
        StandInCase{"ScreenAtItsOwnSize", {319, 152}, {0, 0, 1280, 800}, {480, 324, 319, 152}},
        StandInCase{"ExactFit", {319, 152}, {0, 0, 319, 152}, {0, 0, 319, 152}},
        StandInCase{"RoomNotAtTheOrigin", {319, 152}, {10, 20, 419, 252}, {60, 70, 319, 152}},
        StandInCase{"NarrowScaledByWidth", {319, 152}, {0, 0, 160, 400}, {0, 162, 160, 76}},
        StandInCase{"LowScaledByHeight", {319, 152}, {0, 0, 640, 76}, {240, 0, 159, 76}},
        StandInCase{"NoRoom", {319, 152}, {0, 0, 0, 600}, {}},
        StandInCase{"TooThinToShowAnything", {319, 152}, {0, 0, 1, 600}, {}},
        StandInCase{"NoImage", {0, 0}, {0, 0, 1280, 800}, {}}),
    [](const testing::TestParamInfo<StandInCase> &info) { return std::string(info.param.name); });

} // namespace
