// The player with a real native video window, on a private X server.
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "playback/vlc/vlc_engine.h"
#include "playback/vlc/vlc_engine_options.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/test_media.h"
#include "support/wait.h"

#include "vlc_video_window_fixture.h"

using namespace video_window_test;

namespace {

// First in this file, while the process has opened no file yet: the engine, made once the
// playlist has a file, opens a tiny file of each common kind itself while the window sits
// idle, so that the file the user then picks does not wait for dozens of plug-ins to load.
TEST_F(VideoWindow, WhileTheWindowSitsIdleTheEngineLoadsItsFileReaders)
{
    if (fileReadersLoaded())
        GTEST_SKIP() << "a file was opened before this test";
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({320, 280}));
    window.player.warmUp(); // as the playlist does at its first file
    EXPECT_TRUE(QTest::qWaitFor(fileReadersLoaded, kTimeoutMs));
}

TEST_F(VideoWindow, DrawsTheVideoIntoTheAreaAtEachSize)
{
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({400, 340}));
    Player &player = window.player;
    QWidget *area = window.area;
    QSignalSpy ends(&player, &Player::endOfStream);
    QSignalSpy pictures(&player, &Player::pictureChanged);

    // A 176x144 clip; a band left of centre lies outside the picture at natural size
    // (88 pixels either side) and inside it at double size.
    player.setFileName(media.make("m1v", "film", 3.0));
    ASSERT_TRUE(pictures.wait(kTimeoutMs));
    EXPECT_TRUE(player.hasPicture());
    // The engine asked for the picture's window to draw into: it is a native one now.
    EXPECT_TRUE(area->testAttribute(Qt::WA_NativeWindow));
    const QPoint c = area->rect().center();
    const QRect middle = middleOf(area);
    const QRect leftBand(c.x() - 130, c.y() - 20, 20, 40);

    auto lit = [&](const QRect &r) { return litShare(area, r) > 0.5; };
    auto dark = [&](const QRect &r) { return litShare(area, r) < 0.05; };
    EXPECT_TRUE(eventually([&] { return lit(middle) && dark(leftBand); }))
        << "natural size: the picture in the middle, the sides black";

    player.setDisplaySize(DisplaySize::Double);
    EXPECT_TRUE(eventually([&] { return lit(middle) && lit(leftBand); }))
        << "double size reaches the band";

    player.setDisplaySize(DisplaySize::Half);
    EXPECT_TRUE(eventually([&] { return lit(middle) && dark(leftBand); }))
        << "half size shrinks back";

    ASSERT_TRUE(ends.wait(kTimeoutMs));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(player.hasPicture());
}

// Share of the pixels of widget that the screen shows as the widget draws itself: 1 when
// nothing covers it.
double shownShare(QWidget *widget)
{
    const QImage drawn = widget->grab().toImage();
    const QPoint at = widget->mapToGlobal(QPoint(0, 0));
    const QImage shown = widget->screen()
                             ->grabWindow(0, at.x(), at.y(), widget->width(), widget->height())
                             .toImage();
    if (drawn.isNull() || shown.size() != drawn.size())
        return 0.0;
    int same = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            same += qAbs(qGray(drawn.pixel(x, y)) - qGray(shown.pixel(x, y))) < 16 ? 1 : 0;
    return double(same) / (drawn.width() * drawn.height());
}

// At full screen the picture stands alone: moving the pointer (on the X server, over the
// engine's own window) shows the strip over the picture, and two seconds of stillness hide
// it and the pointer.
TEST_F(VideoWindow, AtFullScreenThePointerBringsTheStripOverThePictureAndStillnessHidesBoth)
{
    // Idle for a shorter time than a user gets, so that the test need not wait seconds.
    ShownPlayer window({.controlsIdle = kIdle});
    ASSERT_NO_FATAL_FAILURE(window.show({640, 480}));
    Player &player = window.player;
    VideoArea &view = window.view;
    QWidget *area = window.area;
    QWidget *strip = view.findChild<QWidget *>("controlStrip");
    ASSERT_TRUE(strip);
    QSignalSpy pictures(&player, &Player::pictureChanged);
    player.setFileName(media.make("mpg", "film", 12.0, {320, 240}));
    ASSERT_TRUE(pictures.wait(kTimeoutMs));
    const QPoint middle = area->mapToGlobal(area->rect().center());
    QCursor::setPos(middle);

    player.setDisplaySize(DisplaySize::FullScreen);
    QTest::qWait(100);
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(area->geometry(), view.rect()) << "the picture takes the whole player";

    QCursor::setPos(middle + QPoint(15, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 1000));
    EXPECT_EQ(strip->geometry(),
              QRect(0, view.height() - strip->height(), view.width(), strip->height()));
    EXPECT_NE(area->cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(eventually([&] { return shownShare(strip) > 0.9; }))
        << "the strip is drawn above the video: " << shownShare(strip);

    EXPECT_TRUE(QTest::qWaitFor([&] { return !strip->isVisible(); }, 4000));
    EXPECT_EQ(area->cursor().shape(), Qt::BlankCursor);

    QCursor::setPos(middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return strip->isVisible(); }, 1000));
    EXPECT_NE(area->cursor().shape(), Qt::BlankCursor);
    // Resting on the strip keeps it up.
    QCursor::setPos(strip->mapToGlobal(strip->rect().center()));
    QTest::qWait(2 * kIdle.count());
    EXPECT_TRUE(strip->isVisible());

    player.setDisplaySize(DisplaySize::Default);
    QTest::qWait(50);
    EXPECT_TRUE(strip->isVisible());
    // Back in the column: under the picture (and the line naming the file), at the bottom.
    EXPECT_LT(area->geometry().bottom(), strip->geometry().top()) << "below the picture";
    EXPECT_EQ(strip->geometry().bottom(), view.height() - 1);
    EXPECT_NE(area->cursor().shape(), Qt::BlankCursor);
    QCursor::setPos(middle);
    QTest::qWait(2 * kIdle.count());
    EXPECT_TRUE(strip->isVisible()) << "outside full screen the strip stays";
    EXPECT_NE(area->cursor().shape(), Qt::BlankCursor);
}

TEST_F(VideoWindow, ADoubleClickOnThePictureAsksForFullScreen)
{
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({400, 300}));
    QSignalSpy asks(&window.view, &VideoArea::pictureDoubleClicked);

    QTest::mouseDClick(window.area, Qt::LeftButton);
    QTest::mouseDClick(window.area, Qt::RightButton);
    QTest::mouseClick(window.area, Qt::LeftButton);

    EXPECT_EQ(asks.count(), 1) << "the left button's double-click alone";
    EXPECT_EQ(window.player.displaySize(), DisplaySize::Default)
        << "the window decides; the player alone stays";
}

// Software OpenGL (Mesa's llvmpipe) costs over 50 MB and more CPU than plain X11 drawing:
// on a server without direct rendering, such as this private one, a video must not load it.
TEST_F(VideoWindow, WithoutDirectRenderingAVideoLoadsNoSoftwareOpenGL)
{
    const std::vector<QByteArray> options = vlcEngineOptions(false, true);
    if (std::find(options.begin(), options.end(), QByteArray("--gl=none")) == options.end())
        GTEST_SKIP() << "this X server offers direct rendering";
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({320, 280}));
    Player &player = window.player;
    QWidget *area = window.area;
    QSignalSpy ends(&player, &Player::endOfStream);
    player.setFileName(media.make("mpg", "film", 2.0));
    ASSERT_TRUE(eventually([&] { return litShare(area, area->rect()) > 0.05; }))
        << "no picture was drawn";
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    for (const char *library : {"libLLVM", "swrast_dri", "libgallium"})
        EXPECT_FALSE(mapped.contains(library)) << library << " is loaded";
    ASSERT_TRUE(ends.wait(kTimeoutMs));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
}

// The engine is made once the playlist has a file, before it is played, and only once: the
// first file does not wait for it.
TEST_F(VideoWindow, TheEngineIsReadyBeforeTheFirstFile)
{
    int made = 0;
    VlcPlayerAssembly::Options options;
    options.engineInstance = [&made](const std::vector<QByteArray> &args) {
        ++made;
        return sharedVlcInstance(args);
    };
    ShownPlayer window(options);
    ASSERT_NO_FATAL_FAILURE(window.show({320, 280}));
    Player &player = window.player;
    QTest::qWait(100);
    EXPECT_EQ(made, 0) << "made before the playlist had a file";
    player.warmUp(); // as the playlist does at its first file
    player.warmUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return made == 1; }, kTimeoutMs));
    QSignalSpy ends(&player, &Player::endOfStream);
    player.setFileName(media.make("mpg", "film", 1.0));
    ASSERT_TRUE(ends.wait(kTimeoutMs));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
    EXPECT_EQ(made, 1);
}

struct Clip {
    const char *ext;
    QSize size;
};

struct SizeCase {
    int displaySize;
    double factor;
    QSize playerSize;
    std::vector<Clip> clips;
};

void PrintTo(const SizeCase &c, std::ostream *out)
{
    *out << "size " << c.displaySize << " in " << text(c.playerSize) << ":";
    for (const Clip &clip : c.clips)
        *out << " " << clip.ext << " " << text(clip.size);
}

struct VideoWindowSizes : VideoWindow, testing::WithParamInterface<SizeCase> {};

// Clips one after another, as endless play sends them: each is drawn at its own size times
// the factor in force (or whole, as large as fits, where that would not fit), not at the size of
// the one before, and no frame drawn before the engine placed the picture stays beside it (the lit
// span would grow). No size is set for 0, so that the natural size holds from the first video on.
TEST_P(VideoWindowSizes, EachVideoIsDrawnAtItsOwnSizeTimesTheFactor)
{
    const SizeCase &c = GetParam();
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show(c.playerSize));
    Player &player = window.player;
    QWidget *area = window.area;
    if (c.displaySize != 0)
        player.setDisplaySize(static_cast<DisplaySize>(c.displaySize));

    QStringList paths;
    for (const Clip &clip : c.clips)
        paths << media.make(clip.ext, QStringLiteral("clip%1").arg(paths.size()), 2.5, clip.size);
    QSignalSpy starts(&player, &Player::started);
    int ended = 0;
    QObject::connect(&player, &Player::endOfStream, &window.view, [&] {
        if (++ended < paths.size()) {
            player.setFileName(paths.at(ended));
            player.play();
        }
    });

    player.setFileName(paths.at(0));
    for (int i = 0; i < paths.size(); ++i) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return starts.size() > i; }, kTimeoutMs));
        ASSERT_EQ(player.nowPlaying(), paths.at(i));
        // A picture larger than the area is shown whole, as large as fits, never cut.
        const QSize scaled = c.clips[i].size * c.factor;
        const QSize expected = scaled.width() <= area->width() && scaled.height() <= area->height()
                                   ? scaled
                                   : c.clips[i].size.scaled(area->size(), Qt::KeepAspectRatio);
        EXPECT_TRUE(eventually([&] { return near(pictureSize(area), expected); }))
            << "clip " << i << " drawn at " << text(pictureSize(area)) << ", expected "
            << text(expected);
    }
    EXPECT_EQ(player.displaySize(), static_cast<DisplaySize>(c.displaySize));
}

INSTANTIATE_TEST_SUITE_P(
    AnotherSizeFollows, VideoWindowSizes,
    testing::Values(
        SizeCase{
            0, 1.0, {900, 620}, {{"mpg", {320, 240}}, {"avi", {640, 360}}, {"mpg", {320, 240}}}},
        SizeCase{
            0, 1.0, {533, 433}, {{"mpg", {320, 240}}, {"avi", {640, 360}}, {"mpg", {320, 240}}}},
        SizeCase{1, 0.5, {533, 433}, {{"avi", {640, 360}}, {"mpg", {320, 240}}}},
        SizeCase{
            2, 2.0, {900, 620}, {{"mpg", {176, 144}}, {"avi", {320, 240}}, {"mpg", {176, 144}}}}));

enum class Leave { AudioFollows, Stop, Close, EndsWithNothingAfter };

struct LeaveCase {
    Leave how;
    const char *name;
};

void PrintTo(const LeaveCase &c, std::ostream *out)
{
    *out << c.name;
}

struct VideoWindowCleared : VideoWindow, testing::WithParamInterface<LeaveCase> {};

// Once the picture goes, the area is plain black: the last frame of the video must not stay
// behind (the engine leaves it in the window it drew into).
TEST_P(VideoWindowCleared, NoFrameStaysBehindOnceThePictureGoes)
{
    const Leave how = GetParam().how;
    ShownPlayer window;
    ASSERT_NO_FATAL_FAILURE(window.show({533, 433}));
    Player &player = window.player;
    QWidget *area = window.area;
    const QString film = media.make("mpg", "film", 2.0, {320, 240});
    const QString song = media.make("mp3", "song", 3.0);
    QSignalSpy starts(&player, &Player::started);
    QSignalSpy ends(&player, &Player::endOfStream);
    if (how == Leave::AudioFollows)
        QObject::connect(&player, &Player::endOfStream, &window.view, [&] {
            player.setFileName(song);
            player.play();
        });
    auto lit = [&] { return litShare(area, area->rect()); };

    player.setFileName(film);
    ASSERT_TRUE(eventually([&] { return lit() > 0.2; })) << "the video is drawn first";

    switch (how) {
    case Leave::AudioFollows:
        ASSERT_TRUE(QTest::qWaitFor([&] { return starts.size() >= 2; }, kTimeoutMs));
        EXPECT_EQ(player.nowPlaying(), song);
        break;
    case Leave::Stop:
        player.stop();
        break;
    case Leave::Close:
        player.close();
        break;
    case Leave::EndsWithNothingAfter:
        ASSERT_TRUE(ends.wait(kTimeoutMs));
        break;
    }
    ASSERT_TRUE(eventually([&] { return !player.hasPicture(); }));
    EXPECT_TRUE(eventually([&] { return lit() < 0.01; }))
        << "share of the area still lit: " << lit();
}

INSTANTIATE_TEST_SUITE_P(
    PictureGoes, VideoWindowCleared,
    testing::Values(LeaveCase{Leave::AudioFollows, "audio follows the video"},
                    LeaveCase{Leave::Stop, "stop"}, LeaveCase{Leave::Close, "close"},
                    LeaveCase{Leave::EndsWithNothingAfter, "the video ends, nothing follows"}));

} // namespace

namespace {

// Serves a file to the engine up to a point, then holds its reading thread there until
// released: a player that cannot stop, as one whose input hangs in a read.
struct HeldReader {
    QByteArray bytes;
    qsizetype served = 0;
    qsizetype holdAt = 0;
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;

    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }

    static int open(void *opaque, void **data, uint64_t *size)
    {
        *data = opaque;
        *size = UINT64_MAX;
        return 0;
    }
    static ssize_t read(void *data, unsigned char *buffer, size_t length)
    {
        auto *self = static_cast<HeldReader *>(data);
        std::unique_lock<std::mutex> lock(self->mutex);
        if (self->served >= self->holdAt) {
            self->changed.wait(lock, [&] { return self->released; });
            return 0;
        }
        const qsizetype n = std::min<qsizetype>(qsizetype(length), self->holdAt - self->served);
        memcpy(buffer, self->bytes.constData() + self->served, size_t(n));
        self->served += n;
        return n;
    }
    static void close(void *) {}
};

} // namespace

// A player whose input hangs keeps its picture until it is let go, and the engine lets one
// video output draw into a window at a time: the next video is drawn all the same, and
// nothing of the held one shows beside it.
TEST_F(VideoWindow, TheNextVideoIsDrawnWhileThePlayerBeforeCannotStop)
{
    QWidget area;
    area.setAttribute(Qt::WA_NativeWindow);
    area.resize(480, 360);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));

    HeldReader held;
    QFile first(media.make("mpg", "held", 6.0, {320, 240}));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    held.bytes = first.readAll();
    held.holdAt = held.bytes.size() / 2;
    const QString next = media.make("mpg", "next", 3.0, {176, 144});

    VlcEngine::Options options;
    options.videoWindow = [&] { return quintptr(area.winId()); };
    options.gaplessOutput = [] { return std::unique_ptr<PcmOutput>(); };
    options.mediaFor = [&](libvlc_instance_t *instance, const MediaAddress &item) {
        if (item.text == QLatin1String("held"))
            return libvlc_media_new_callbacks(instance, &HeldReader::open, &HeldReader::read,
                                              nullptr, &HeldReader::close, &held);
        return libvlc_media_new_path(instance, QFile::encodeName(item.text).constData());
    };
    VlcEngine engine(options);
    engine.prepare();
    ASSERT_TRUE(engine.open({MediaAddress::Kind::Local, QStringLiteral("held")}, SoundRoute::Engine,
                            true, 0));
    EXPECT_TRUE(eventually([&] {
        return near(pictureSize(&area), {320, 240});
    })) << "held clip drawn at "
        << text(pictureSize(&area));
    ASSERT_TRUE(waitUntil(
        [&] {
            std::lock_guard<std::mutex> lock(held.mutex);
            return held.served >= held.holdAt;
        },
        kTimeoutMs));
    engine.stop();
    EXPECT_EQ(engine.playersStopping(), 1);

    ASSERT_TRUE(engine.open({MediaAddress::Kind::Local, next}, SoundRoute::Engine, true, 0));
    EXPECT_TRUE(eventually([&] {
        return near(pictureSize(&area), {176, 144});
    })) << "next clip drawn at "
        << text(pictureSize(&area)) << ", expected 176x144";

    held.release();
    engine.stop();
    EXPECT_TRUE(engine.waitPlayersStopped(std::chrono::milliseconds(scaled(20000))));
}
