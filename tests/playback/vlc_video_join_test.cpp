// One video joining the next in endless play, with the real player drawing into a native
// window on a private X server: what the screen shows at the join.
#include "vlc_video_window_fixture.h"

#include "support/recording_output.h"

using namespace video_window_test;

namespace {

// One video after another in endless play: the first one's last frame stays until the next
// one's picture is drawn, and the area does not flicker between the two (the new player draws
// in a window of its own, which comes up black, and the old one's window goes with it). The
// held frame can still go black before the next picture is out (the old player's output
// closing first, a case not understood yet): at most one stretch of black, never picture,
// black, picture, black.
TEST_F(VideoWindow, OneVideoJoinsTheNextWithoutFlicker)
{
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({533, 433}));
    Player &player = window.player;
    QWidget *area = window.area;
    const QString first = media.make("mpg", "first", 1.0, {320, 240});
    const QString second = media.make("mpg", "second", 2.0, {320, 240});
    QSignalSpy starts(&player, &Player::started);
    QObject::connect(
        &player, &Player::endOfStream, &window.view,
        [&] {
            player.setFileName(second);
            player.play();
        },
        Qt::SingleShotConnection);
    const QRect middle = middleOf(area);

    player.setFileName(first);
    ASSERT_TRUE(eventually([&] { return litShare(area, middle) > 0.5; }));
    // Looked at as often as the screen can be read, from the first file's picture until the
    // second file has played a while.
    int looks = 0, dark = 0, stretches = 0;
    bool wasDark = false;
    const bool joined = QTest::qWaitFor(
        [&] {
            ++looks;
            const bool isDark = litShare(area, middle) < 0.05;
            dark += isDark;
            stretches += isDark && !wasDark;
            wasDark = isDark;
            return starts.size() >= 2 && player.positionMs() > 500;
        },
        kTimeoutMs);
    ASSERT_TRUE(joined);
    EXPECT_LE(stretches, 1) << "black " << stretches << " times, in " << dark << " of " << looks
                            << " looks";
    RecordProperty("black looks", dark);
}

// A video after a sound-only file in endless play starts while the file's end is still to be
// heard from our stream: nothing of it shows until that end has been heard, and then its
// picture comes whole, at the size it keeps.
TEST_F(VideoWindow, AVideoAfterASoundOnlyFileShowsNothingBeforeTheSoundHasBeenHeard)
{
    RecordingOutput::Log log;
    // Started as soon as the sound's end is reported, the video has its picture out well
    // before that end is heard.
    ShownPlayer window({.gaplessOutput = [&] { return std::make_unique<RecordingOutput>(log); },
                        .limits = {.startAhead = std::chrono::milliseconds(1000)}});
    ASSERT_NO_FATAL_FAILURE(window.show({533, 433}));
    Player &player = window.player;
    QWidget *area = window.area;
    const QString sound = media.make("mp3", "sound", 1.0);
    const QString video = media.make("mpg", "video", 2.0, {320, 240});
    QObject::connect(
        &player, &Player::endOfStream, &window.view,
        [&] {
            player.setFileName(video);
            player.play();
        },
        Qt::SingleShotConnection);
    // All of the file (one second, its padding trimmed) written to the server, which plays it
    // 40 ms behind.
    const auto soundWritten = [&] { return log.heardCount() >= size_t(GaplessAudio::kRate); };
    const QRect middle = middleOf(area);

    player.setFileName(sound);
    bool early = false;
    QSize first;
    const bool shown = QTest::qWaitFor(
        [&] {
            const bool written = soundWritten();
            if (litShare(area, middle) < 0.5)
                return false;
            early = !written;
            first = pictureSize(area);
            return true;
        },
        kTimeoutMs);
    ASSERT_TRUE(shown);
    EXPECT_FALSE(early) << "the picture came before the sound's end";
    ASSERT_TRUE(waitUntil([&] { return player.positionMs() > 500; }, kTimeoutMs));
    EXPECT_TRUE(near(first, pictureSize(area)))
        << "first shown at " << text(first) << ", then at " << text(pictureSize(area));
}

// A clip of one plain colour, `size`, with sound (endless play waits on both).
QString plainClip(const TestMediaFolder &media, const QString &name, const char *colour,
                  const QSize &size)
{
    const QString path = media.filePath(name);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            QStringLiteral("color=c=%1:size=%2x%3:rate=25")
                                                .arg(QLatin1String(colour))
                                                .arg(size.width())
                                                .arg(size.height()),
                                            "-f", "lavfi", "-i", "sine=f=440", "-t", "1.2", "-c:v",
                                            "mpeg1video", "-c:a", "mp2", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    return path;
}

// Where the green clip's 192x108 picture belongs in the area as it is now, at factor (0: as large
// as fits): in the middle, give or take a few pixels for the codec's blocks and rounding.
QRect greenPlace(const QWidget *area, double factor)
{
    const QSize picture(192, 108);
    const QSize size =
        factor > 0 ? picture * factor : picture.scaled(area->size(), Qt::KeepAspectRatio);
    QRect place(QPoint(0, 0), size);
    place.moveCenter(area->rect().center());
    return place.adjusted(-6, -6, 6, 6);
}

// What one look at the area shows: pixels of the first clip's red, of the second's green, and
// green lying outside where the second's picture belongs.
struct Look {
    int red = 0;
    int green = 0;
    int greenAstray = 0;
    bool black = false;
};

Look lookAt(QWidget *area, const QRect &secondPlace)
{
    const QImage image = area->screen()->grabWindow(area->winId()).toImage();
    Look look;
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const bool red = qRed(p) > 160 && qGreen(p) < 90 && qBlue(p) < 90;
            const bool green = qGreen(p) > 160 && qRed(p) < 90 && qBlue(p) < 90;
            look.red += red;
            look.green += green;
            if (green && !secondPlace.contains(x, y))
                ++look.greenAstray;
            lit += qGray(p) > 24;
        }
    }
    look.black = lit * 100 < image.width() * image.height();
    return look;
}

// Two videos of different sizes, one after the other in endless play, looked at as often as
// the screen can be read: the second picture must never be seen with a part of the first
// beside it or under it, nor anywhere but in its place, the first never goes in part, and
// never comes back once the second is out. (The next player's output draws its first picture before
// it has placed it: a window that shows it from the start shows it offset and cut, over the old
// one.)
struct JoinCase {
    DisplaySize size;
    double factor; // 0: as large as fits
    const char *name;
    bool resizedAtTheJoin = false; // the window is made larger as the second one opens
};

void PrintTo(const JoinCase &c, std::ostream *out)
{
    *out << c.name;
}

struct VideoWindowJoin : VideoWindow, testing::WithParamInterface<JoinCase> {};

TEST_P(VideoWindowJoin, OneVideoGivesWayToTheNextWithNoTornOrOffsetPicture)
{
    const JoinCase &c = GetParam();
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({533, 433}));
    Player &player = window.player;
    QWidget *area = window.area;
    const QString first = plainClip(media, "red.mpg", "0xff0000", {320, 240});
    const QString second = plainClip(media, "green.mpg", "0x00ff00", {192, 108});
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    QSignalSpy starts(&player, &Player::started);
    QObject::connect(
        &player, &Player::endOfStream, &window.view,
        [&] {
            player.setFileName(second);
            player.play();
            if (c.resizedAtTheJoin)
                window.view.resize(640, 500);
        },
        Qt::SingleShotConnection);
    if (c.size != DisplaySize::Default)
        player.setDisplaySize(c.size);
    // The second picture sits in the middle of the area as it is then.
    const auto secondPlace = [&] { return greenPlace(area, c.factor); };

    player.setFileName(first);
    // Whole once placed for good (at double size it does not fit, and is made to fit once its
    // size is known).
    int wholeFirst = 0;
    ASSERT_TRUE(eventually([&] {
        const int red = lookAt(area, secondPlace()).red;
        const bool steady = red > 150 * 100 && red == wholeFirst;
        wholeFirst = red;
        return steady;
    }));
    int looks = 0, torn = 0, cut = 0, astray = 0, back = 0, dark = 0;
    bool greenSeen = false;
    const bool joined = QTest::qWaitFor(
        [&] {
            const Look look = lookAt(area, secondPlace());
            ++looks;
            // A few stray pixels are the codec's; a torn picture is rows of them.
            const bool red = look.red > 200, green = look.green > 200;
            torn += red && green;
            // The first picture goes whole or not at all, never cut down in part.
            cut += look.red > wholeFirst / 20 && look.red < wholeFirst * 19 / 20;
            astray += look.greenAstray > 200;
            back += greenSeen && red;
            dark += look.black;
            greenSeen = greenSeen || green;
            return starts.size() >= 2 && player.positionMs() > 500;
        },
        kTimeoutMs);
    ASSERT_TRUE(joined);
    EXPECT_TRUE(greenSeen);
    EXPECT_EQ(torn, 0) << "both pictures in " << torn << " of " << looks << " looks";
    EXPECT_EQ(cut, 0) << "the first picture cut in " << cut << " of " << looks << " looks";
    EXPECT_EQ(astray, 0) << "the second picture out of place in " << astray << " of " << looks
                         << " looks";
    EXPECT_EQ(back, 0) << "the first picture back in " << back << " of " << looks << " looks";
    RecordProperty("black looks", dark);
}

// A video started from the stop, looked at as often as the screen can be read until it has
// played a while: nothing of it until its picture is in place, and then only there. (The
// engine's output draws its first picture in the corner of the area, at the picture's own
// size, and moves it only after.) Started twice: the first time on the player made ahead, the
// second after a stop, with the stopped player's window still there.
struct StartCase {
    DisplaySize size;
    double factor; // 0: as large as fits
    const char *name;
};

void PrintTo(const StartCase &c, std::ostream *out)
{
    *out << c.name;
}

struct VideoWindowStart : VideoWindow, testing::WithParamInterface<StartCase> {};

TEST_P(VideoWindowStart, AVideoStartedFromTheStopShowsItsPictureOnlyInItsPlace)
{
    const StartCase &c = GetParam();
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({533, 433}));
    Player &player = window.player;
    QWidget *area = window.area;
    const QString video = plainClip(media, "green.mpg", "0x00ff00", {192, 108});
    ASSERT_FALSE(video.isEmpty());
    if (c.size != DisplaySize::Default)
        player.setDisplaySize(c.size);
    const auto place = [&] { return greenPlace(area, c.factor); };
    for (const char *start : {"the first start", "a start after a stop"}) {
        SCOPED_TRACE(start);
        QSignalSpy starts(&player, &Player::started);
        player.setFileName(video);
        int looks = 0, astray = 0;
        bool greenSeen = false;
        const bool played = QTest::qWaitFor(
            [&] {
                const Look look = lookAt(area, place());
                ++looks;
                astray += look.greenAstray > 200;
                greenSeen = greenSeen || look.green > 200;
                // Until it has been seen playing a while, or has ended.
                return !starts.isEmpty() &&
                       ((greenSeen && player.positionMs() > 500) || !player.isRunning());
            },
            kTimeoutMs);
        ASSERT_TRUE(played);
        EXPECT_TRUE(greenSeen) << "no picture before its end";
        EXPECT_EQ(astray, 0) << "the picture out of place in " << astray << " of " << looks
                             << " looks";
        player.stop();
        ASSERT_TRUE(eventually([&] { return lookAt(area, place()).green == 0; }));
    }
}

INSTANTIATE_TEST_SUITE_P(AtEachSize, VideoWindowStart,
                         testing::Values(StartCase{DisplaySize::Default, 1.0, "100%"},
                                         StartCase{DisplaySize::FullScreen, 0.0,
                                                   "as large as fits"}));

INSTANTIATE_TEST_SUITE_P(AtEachSize, VideoWindowJoin,
                         testing::Values(JoinCase{DisplaySize::Default, 1.0, "100%"},
                                         JoinCase{DisplaySize::Half, 0.5, "50%"},
                                         JoinCase{DisplaySize::Double, 2.0, "200%"},
                                         JoinCase{DisplaySize::FullScreen, 0.0, "as large as fits"},
                                         JoinCase{DisplaySize::Default, 1.0, "100%, resized", true},
                                         JoinCase{DisplaySize::FullScreen, 0.0,
                                                  "as large as fits, resized", true}));

} // namespace
