/*
 * Checks the window's layout with no real widgets: a Form1Layout holds each control's place and
 * size in twips, resize() lays them out from W, H and the bar heights, and the label1Mouse calls
 * drag the splitter. The cases check exact values against numbers worked out by hand from the
 * starting places. Sizes that come out negative are rejected by ControlGeometry and never stored,
 * so a pass keeps what a control had before.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "main_window/layout.h"
#include "platform/platform_error.h"

namespace {

// Exact float comparison is enough here: every expected value is a whole number or a half, which a
// float holds exactly.
struct Rect {
    float left, top, width, height;
    bool operator==(const Rect &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Rect &r)
{
    return os << '(' << r.left << ", " << r.top << ", " << r.width << ", " << r.height << ')';
}

// Copies the four getters into a plain value that gtest can compare and print.
Rect rectOf(const ControlGeometry &g)
{
    return {g.left(), g.top(), g.width(), g.height()};
}

// Every expected value below is worked out by hand from the formulas with the window's
// starting places: List1 (0, 1305, 2775, 7080), Label1 width 40, Picture1 4785 x 2280.
struct PassCase {
    const char *name;
    float w, h;
    float toolbarHeight, statusHeight;
    Rect player, list, banner, logo;
};

// Prints only the case's name, so a failure names the window size rather than dumping every
// rectangle.
void PrintTo(const PassCase &c, std::ostream *os)
{
    *os << c.name;
}

class LayoutPass : public testing::TestWithParam<PassCase> {};

TEST_P(LayoutPass, PlacesTheControlsOrKeepsWhatIsRejected)
{
    // Each case starts from a fresh Form1Layout, so no earlier pass or drag carries over.
    const PassCase c = GetParam();
    Form1Layout form1;
    form1.W = c.w;
    form1.H = c.h;
    form1.Toolbar1.setHeight(c.toolbarHeight);
    form1.StatusBar1.setHeight(c.statusHeight);

    // In "normal", the player's width is 10980 - 140 - 2815 = 8025 and its left edge is the list's
    // width plus 40 (2775 + 40 = 2815). The logo's left is the player's centre less half its own
    // width (6827.5 - 2392.5 = 4435), and its top is 40 above the vertically centred place (5330 -
    // 1140 - 40 = 4150).
    form1.resize();

    EXPECT_EQ(rectOf(form1.MediaPlayer1), c.player);
    EXPECT_EQ(rectOf(form1.List1), c.list);
    EXPECT_EQ(rectOf(form1.Text1), c.banner);
    EXPECT_EQ(rectOf(form1.Picture1), c.logo);
    // Never touched by the pass.
    EXPECT_EQ(rectOf(form1.Label1), (Rect{2755, 1080, 40, 7335}));
}

// Player height is H - toolbar - status - 1370 and list height is H - 2255, so "taller bars" loses
// 45 + 45 = 90 from the player (7480 to 7390) but nothing from the list.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, LayoutPass,
    testing::Values(
        // Player right edge at W - 140, banner right edge at W - 130.
        PassCase{"normal",
                 10980,
                 9660,
                 555,
                 255,
                 {2815, 1590, 8025, 7480},
                 {0, 1305, 2775, 7405},
                 {2815, 1320, 8035, 270},
                 {4435, 4150, 4785, 2280}},
        PassCase{"tall",
                 10980,
                 15000,
                 555,
                 255,
                 {2815, 1590, 8025, 12820},
                 {0, 1305, 2775, 12745},
                 {2815, 1320, 8035, 270},
                 {4435, 6820, 4785, 2280}},
        PassCase{"wide",
                 20000,
                 9660,
                 555,
                 255,
                 {2815, 1590, 17045, 7480},
                 {0, 1305, 2775, 7405},
                 {2815, 1320, 17055, 270},
                 {8945, 4150, 4785, 2280}},
        // Only the upper toolbar and the status bar are deducted from the player's height.
        PassCase{"taller bars",
                 10980,
                 9660,
                 600,
                 300,
                 {2815, 1590, 8025, 7390},
                 {0, 1305, 2775, 7405},
                 {2815, 1320, 8035, 270},
                 {4435, 4105, 4785, 2280}},
        // The Move of step 1 still fits (width 155), step 4 and 6 come out negative and are
        // skipped, step 9 fits again; the logo centres over the 155-wide player.
        PassCase{"narrow",
                 2950,
                 9660,
                 555,
                 255,
                 {2815, 1590, 155, 7480},
                 {0, 1305, 2775, 7405},
                 {2815, 1320, 5, 270},
                 {500, 4150, 4785, 2280}},
        // The player's height still fits (20), the list's does not.
        PassCase{"short",
                 10980,
                 2200,
                 555,
                 255,
                 {2815, 1590, 8025, 20},
                 {0, 1305, 2775, 7080},
                 {2815, 1320, 8035, 270},
                 {4435, 420, 4785, 2280}},
        // Every size comes out negative: only the left edges and the logo move, over the
        // player's design size.
        PassCase{"tiny",
                 2000,
                 2000,
                 555,
                 255,
                 {2815, 1560, 7995, 6495},
                 {0, 1305, 2775, 7080},
                 {2815, 1320, 30000, 270},
                 {4420, 3627.5f, 4785, 2280}},
        PassCase{"minimised",
                 0,
                 0,
                 555,
                 255,
                 {2815, 1560, 7995, 6495},
                 {0, 1305, 2775, 7080},
                 {2815, 1320, 30000, 270},
                 {4420, 3627.5f, 4785, 2280}}),
    [](const testing::TestParamInfo<PassCase> &info) {
        // gtest allows only letters, digits and underscores in parameter names, so "taller bars"
        // becomes "taller_bars".
        std::string name = info.param.name;
        for (char &ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// Every rejected call must leave all four values as they were, including the left and top passed
// to the rejected move.
TEST(ControlGeometry, RejectsNegativeSizesAndKeepsWhatItHad)
{
    ControlGeometry g{10, 20, 30, 40};
    EXPECT_THROW(g.setWidth(-1), PlatformError);
    EXPECT_THROW(g.setHeight(-0.5), PlatformError);
    EXPECT_THROW(g.move(1, 2, 3, -4), PlatformError);
    EXPECT_THROW(g.move(1, 2, -3, 4), PlatformError);
    EXPECT_EQ(rectOf(g), (Rect{10, 20, 30, 40}));

    // Zero is a valid size: only strictly negative widths and heights throw.
    g.setLeft(-500); // positions may be negative
    g.setWidth(0);
    EXPECT_EQ(rectOf(g), (Rect{-500, 20, 0, 40}));
}

// The setters take a double and store it as a float.
TEST(ControlGeometry, StoresTheDoubleResultInSinglePrecision)
{
    ControlGeometry g;
    g.setLeft(0.1);
    EXPECT_EQ(g.left(), 0.1f);
    // 2^24 + 1 lies halfway between two floats and rounds to the even one, 2^24.
    g.setWidth(16777217.0); // not representable as a float
    EXPECT_EQ(g.width(), 16777216.0f);
}

class LayoutRecovery : public testing::Test {
protected:
    Form1Layout form1;

    void resizeTo(float w, float h)
    {
        form1.W = w;
        form1.H = h;
        form1.resize();
    }
};

// Minimising sends 0 x 0, which rejects every size. Restoring must then compute the same result as
// the first pass did, so nothing left over from the failed pass may change it.
TEST_F(LayoutRecovery, RestoringAfterMinimisingGivesTheSameLayout)
{
    resizeTo(10980, 9660);
    const Form1Layout before = form1;
    resizeTo(0, 0);
    resizeTo(10980, 9660);
    EXPECT_EQ(rectOf(form1.MediaPlayer1), rectOf(before.MediaPlayer1));
    EXPECT_EQ(rectOf(form1.List1), rectOf(before.List1));
    EXPECT_EQ(rectOf(form1.Text1), rectOf(before.Text1));
    EXPECT_EQ(rectOf(form1.Picture1), rectOf(before.Picture1));
}

class Splitter : public LayoutRecovery {
protected:
    // Each drag starts from the "normal" layout, so the expected values below differ from it only
    // by the drag.
    void SetUp() override { resizeTo(10980, 9660); }
};

TEST_F(Splitter, PressHidesPlayerAndLogoReleaseShowsThem)
{
    // The player and logo stay hidden for the whole drag. The list and the splitter bar stay
    // visible.
    form1.label1MouseDown();
    EXPECT_TRUE(form1.booDragging);
    EXPECT_FALSE(form1.MediaPlayer1.isVisible());
    EXPECT_FALSE(form1.Picture1.isVisible());
    EXPECT_TRUE(form1.List1.isVisible());
    EXPECT_TRUE(form1.Label1.isVisible());

    form1.label1MouseUp();
    EXPECT_FALSE(form1.booDragging);
    EXPECT_TRUE(form1.MediaPlayer1.isVisible());
    EXPECT_TRUE(form1.Picture1.isVisible());
}

TEST_F(Splitter, LogoGivesWayToAPictureOrAMessageAndReturnsAfterTheDrag)
{
    EXPECT_TRUE(form1.logoShown());
    // Either flag set hides the logo. With both cleared it shows again, except while a drag hides
    // it.
    form1.setPlayerShows(true, false);
    EXPECT_FALSE(form1.logoShown());
    form1.setPlayerShows(false, true);
    EXPECT_FALSE(form1.logoShown());

    form1.setPlayerShows(false, false);
    form1.label1MouseDown();
    EXPECT_FALSE(form1.logoShown());
    form1.label1MouseUp();
    EXPECT_TRUE(form1.logoShown());
}

TEST_F(Splitter, DragRightWidensTheListAndLaysOutAgain)
{
    form1.label1MouseDown();
    // The list's width grows by 300 to 3075, and the bar sits 20 inside its right edge at 3055.
    // The player follows at 3075 + 40 = 3115 with width 10980 - 140 - 3115 = 7725.
    form1.label1MouseMove(300);
    form1.label1MouseUp();

    EXPECT_EQ(rectOf(form1.List1), (Rect{0, 1305, 3075, 7405}));
    EXPECT_EQ(rectOf(form1.Label1), (Rect{3055, 1080, 40, 7335}));
    EXPECT_EQ(rectOf(form1.MediaPlayer1), (Rect{3115, 1590, 7725, 7480}));
    EXPECT_EQ(rectOf(form1.Text1), (Rect{3115, 1320, 7735, 270}));
    // Centred over the player, 40 twips above its centre.
    EXPECT_EQ(rectOf(form1.Picture1), (Rect{4585, 4150, 4785, 2280}));
}

TEST_F(Splitter, DragLeftPastTheListEdgeMovesOnlyTheSplitter)
{
    form1.label1MouseDown();
    // The bar moves to 2755 - 3000 = -245. The list's new width of 2775 - 3000 = -225 is rejected,
    // so it keeps 2775, and the player keeps its place.
    form1.label1MouseMove(-3000);
    EXPECT_EQ(form1.List1.width(), 2775);
    EXPECT_EQ(form1.Label1.left(), -245);
    EXPECT_EQ(rectOf(form1.MediaPlayer1), (Rect{2815, 1590, 8025, 7480}));

    // The next movement is relative to the splitter's new place: list and splitter keep
    // their distance.
    form1.label1MouseMove(100);
    EXPECT_EQ(form1.List1.width(), 2875);
    EXPECT_EQ(form1.Label1.left(), -145);
    EXPECT_EQ(rectOf(form1.MediaPlayer1), (Rect{2915, 1590, 7925, 7480}));
}

TEST_F(Splitter, DragFarRightWidensTheListAndSkipsNegativePlayerWidths)
{
    form1.label1MouseDown();
    // Player width 10980 - 140 - 11815 = -975 is rejected, as is the banner's, so both keep their
    // widths while their left edges move.
    form1.label1MouseMove(9000);

    EXPECT_EQ(rectOf(form1.List1), (Rect{0, 1305, 11775, 7405}));
    EXPECT_EQ(form1.Label1.left(), 11755);
    // The player's left edge follows; every width assignment is negative and skipped.
    EXPECT_EQ(rectOf(form1.MediaPlayer1), (Rect{11815, 1590, 8025, 7480}));
    EXPECT_EQ(rectOf(form1.Text1), (Rect{11815, 1320, 8035, 270}));
    EXPECT_EQ(rectOf(form1.Picture1), (Rect{13435, 4150, 4785, 2280}));

    // The list has no upper limit: 11775 + 20000 = 31775.
    form1.label1MouseMove(20000);
    EXPECT_EQ(form1.List1.width(), 31775);
}

TEST_F(Splitter, MovingWithoutAPressChangesNothing)
{
    const Form1Layout before = form1;
    // A move with no press before it, and a move after the release, both leave every control where
    // it was.
    form1.label1MouseMove(500);
    form1.label1MouseDown();
    form1.label1MouseUp();
    form1.label1MouseMove(-500);

    EXPECT_EQ(rectOf(form1.List1), rectOf(before.List1));
    EXPECT_EQ(rectOf(form1.Label1), rectOf(before.Label1));
    EXPECT_EQ(rectOf(form1.MediaPlayer1), rectOf(before.MediaPlayer1));
    EXPECT_EQ(rectOf(form1.Text1), rectOf(before.Text1));
    EXPECT_EQ(rectOf(form1.Picture1), rectOf(before.Picture1));
}

TEST_F(Splitter, ResizingKeepsTheListWidthFromTheDrag)
{
    form1.label1MouseDown();
    form1.label1MouseMove(-775);
    form1.label1MouseUp();
    // A new size keeps the dragged list width of 2000. The player is 15000 - 140 - 2040 = 12820
    // wide and 12000 - 2180 = 9820 high.
    resizeTo(15000, 12000);

    EXPECT_EQ(rectOf(form1.List1), (Rect{0, 1305, 2000, 9745}));
    EXPECT_EQ(rectOf(form1.Label1), (Rect{1980, 1080, 40, 7335})); // top and height fixed
    EXPECT_EQ(rectOf(form1.MediaPlayer1), (Rect{2040, 1590, 12820, 9820}));
    EXPECT_EQ(rectOf(form1.Text1), (Rect{2040, 1320, 12830, 270}));
}

} // namespace
