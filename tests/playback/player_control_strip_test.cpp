// The player's own control strip as a widget, on a private X server (real fonts and style).
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "playback/qt/player_control_strip.h"

namespace {

// Wide enough to aim at a point of a long file: what the strip promises while any other
// control can still give way.
constexpr int kUsablePosition = 120;
// In milliseconds, as setTimes takes them: 754 s is 12 × 60 + 34 s, which is why the full label
// reads 0:00 / 12:34.
constexpr qint64 kLengthMs = 754000; // 12:34

// Each test gets a fresh strip, shown 800 px wide, seekable, playing and at position 0 of the
// 12:34 length.
class StripTest : public testing::Test {
protected:
    void SetUp() override
    {
        strip.setTimes(0, kLengthMs);
        strip.setSeekable(true);
        // The second argument gates the button: the play-button test shows that (false, false)
        // disables it, while (false, true) only switches it to play.
        strip.setPlayState(true, true);
        // Only the width is chosen; the height comes from the strip's own size hint. At 800 px the
        // first test expects every control to show.
        strip.resize(800, strip.sizeHint().height());
        strip.show();
        // The visibility and width checks below need a mapped window, so the test stops here if it
        // never appears.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    }

    // Looks a child up by object name; a missing one is a non-fatal failure that names it, and the
    // pointer comes back null.
    template <typename T> T *child(const char *name)
    {
        T *widget = strip.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    void setWidth(int width)
    {
        strip.resize(width, strip.height());
        // Lets the strip handle the resize and lay itself out before the test reads visibility,
        // widths or the label.
        QCoreApplication::processEvents();
    }

    PlayerControlStrip strip;
};

// A snapshot of the optional controls. fullTime is true only while the label holds the slash of
// "elapsed / total".
struct Shown {
    bool volume;
    bool time;
    bool fullTime;
    bool mute;
};

TEST_F(StripTest, NarrowingHidesVolumeThenTimeThenMuteAndKeepsThePositionUsable)
{
    auto *position = child<QSlider>("positionSlider");
    auto *volume = child<QSlider>("volumeSlider");
    auto *time = child<QLabel>("timeLabel");
    auto *mute = child<QToolButton>("muteButton");
    auto *play = child<QToolButton>("playPauseButton");
    auto shown = [&] {
        return Shown{volume->isVisible(), time->isVisible(),
                     time->text().contains(QLatin1Char('/')), mute->isVisible()};
    };

    setWidth(800);
    Shown before = shown();
    EXPECT_TRUE(before.volume && before.time && before.fullTime && before.mute);
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 12:34"));

    // Narrows in 10 px steps, from 790 down to 120: 68 widths, each checked against the one
    // before.
    for (int width = 790; width >= 120; width -= 10) {
        setWidth(width);
        const Shown now = shown();
        SCOPED_TRACE(width);
        EXPECT_TRUE(play->isVisible());
        EXPECT_TRUE(position->isVisible());
        if (now.volume || now.time || now.mute) {
            // The slider may drop below 120 px only once every optional control has gone.
            EXPECT_GE(position->width(), kUsablePosition) << "the slider gave way first";
        }
        // The order of giving way: the volume, the total time, the elapsed time, mute.
        EXPECT_FALSE(now.volume && !now.fullTime);
        // Each check is an implication. A shown control requires every control later in the order
        // to show, so volume shown without the slash fails, and so does the time shown with mute
        // hidden.
        EXPECT_FALSE(now.fullTime && !now.time);
        EXPECT_FALSE(now.time && !now.mute);
        // Nothing comes back as the strip narrows.
        EXPECT_FALSE(now.volume && !before.volume);
        // before holds the previous width's snapshot, so a control that reappears at any single
        // step fails here.
        EXPECT_FALSE(now.time && !before.time);
        EXPECT_FALSE(now.fullTime && !before.fullTime);
        EXPECT_FALSE(now.mute && !before.mute);
        before = now;
    }
    EXPECT_FALSE(before.volume || before.time || before.mute) << "all gave way at 120 px";
    EXPECT_EQ(time->text(), QStringLiteral("0:00"));

    // Widening again must bring every control and the full label back.
    setWidth(800);
    const Shown wide = shown();
    EXPECT_TRUE(wide.volume && wide.time && wide.fullTime && wide.mute) << "all back when wide";
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 12:34"));
}

// The parameter is the click's fraction of the groove's width.
class GrooveClick : public StripTest, public testing::WithParamInterface<double> {};

// A click on the groove jumps there (not a page step towards it), and the volume too.
TEST_P(GrooveClick, JumpsToTheClickedPoint)
{
    const double at = GetParam();
    auto *position = child<QSlider>("positionSlider");
    auto *volume = child<QSlider>("volumeSlider");
    QSignalSpy seeks(&strip, &PlayerControlStrip::seekRequested);
    QSignalSpy volumes(&strip, &PlayerControlStrip::volumeChanged);

    QTest::mouseClick(position, Qt::LeftButton, {},
                      QPoint(int(at * position->width()), position->height() / 2));
    ASSERT_EQ(seeks.count(), 1);
    EXPECT_NEAR(seeks.at(0).at(0).toDouble(), at, 0.04);

    // Starts at the far end from the click, so the value must cross at least half the range. At
    // 0.9 it starts at 0 and must end near 90.
    volume->setValue(at < 0.5 ? 100 : 0);
    // Drops any signal that setValue emitted, so the count below covers the click alone.
    volumes.clear();
    QTest::mouseClick(volume, Qt::LeftButton, {},
                      QPoint(int(at * volume->width()), volume->height() / 2));
    EXPECT_NEAR(strip.volume(), at * 100, 10);
    EXPECT_EQ(volumes.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Points, GrooveClick, testing::Values(0.1, 0.5, 0.9));

TEST_F(StripTest, APressOnTheGrooveGoesOnAsADragAndSeeksOnceAtTheRelease)
{
    auto *position = child<QSlider>("positionSlider");
    auto *time = child<QLabel>("timeLabel");
    QSignalSpy seeks(&strip, &PlayerControlStrip::seekRequested);
    const int y = position->height() / 2;

    QTest::mousePress(position, Qt::LeftButton, {}, QPoint(position->width() / 4, y));
    QTest::mouseMove(position, QPoint(position->width() / 2, y));
    EXPECT_EQ(seeks.count(), 0) << "no seek while the handle is held";
    // The clock would put the label at 0:01. Starting with 6: shows that the held handle's time is
    // shown instead, since half of 754000 ms is 377000 ms, or 6:17.
    strip.setTimes(1000, kLengthMs); // the engine's clock ticks meanwhile
    EXPECT_TRUE(time->text().startsWith(QStringLiteral("6:"))) << time->text().toStdString();
    QTest::mouseRelease(position, Qt::LeftButton, {}, QPoint(position->width() / 2, y));

    ASSERT_EQ(seeks.count(), 1);
    // The one seek carries the release point, 0.5, not the 0.25 where the press began.
    EXPECT_NEAR(seeks.at(0).at(0).toDouble(), 0.5, 0.04);
}

TEST_F(StripTest, PlayButtonShowsWhatItDoesAndIsOffWithoutAFile)
{
    auto *play = child<QToolButton>("playPauseButton");
    QSignalSpy clicks(&strip, &PlayerControlStrip::playPauseClicked);

    EXPECT_TRUE(play->isEnabled());
    // While playing, the button is named for what a click does, which is pause.
    EXPECT_EQ(play->accessibleName(), QStringLiteral("一時停止"));
    EXPECT_TRUE(play->toolTip().startsWith(QStringLiteral("一時停止")));
    play->click();
    EXPECT_EQ(clicks.count(), 1);
    // NoFocus keeps a click from taking keyboard focus away from the list.
    EXPECT_EQ(play->focusPolicy(), Qt::NoFocus) << "the list keeps the keyboard";

    strip.setPlayState(false, true);
    EXPECT_EQ(play->accessibleName(), QStringLiteral("再生"));
    EXPECT_TRUE(play->toolTip().startsWith(QStringLiteral("再生")));

    strip.setPlayState(false, false);
    // With no file the button is disabled, whatever the playing flag says.
    EXPECT_FALSE(play->isEnabled());
}

} // namespace
