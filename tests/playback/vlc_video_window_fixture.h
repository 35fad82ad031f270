#pragma once
// The real player with a native video window on a private X server, and what the tests of its
// pictures share: reading back what the screen shows.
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

namespace video_window_test {

constexpr int kTimeoutMs = 10000;
constexpr std::chrono::milliseconds kIdle{400};

struct VideoWindow : testing::Test {
    TestMediaFolder media;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
    }
};

// The player as a window holds it, with its view on the screen: where the tests start from.
struct ShownPlayer {
    explicit ShownPlayer(const VlcPlayerAssembly::Options &options = {}) : parts(options) {}

    // Shows the view at size and finds the area the picture is drawn into. Fails fatally where
    // either does not come: call it within ASSERT_NO_FATAL_FAILURE.
    void show(const QSize &size)
    {
        view.resize(size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        area = view.findChild<QWidget *>("videoArea");
        ASSERT_TRUE(area);
    }

    VlcPlayerAssembly parts;
    Player &player = parts.player();
    VideoArea &view = *parts.area();
    QWidget *area = nullptr;
};

// A square at the middle of the area, inside any picture the tests play.
inline QRect middleOf(const QWidget *area)
{
    const QPoint c = area->rect().center();
    return {c.x() - 20, c.y() - 20, 40, 40};
}

// Share of the pixels in rect of the area, in area coordinates, that are not black.
inline double litShare(QWidget *area, const QRect &rect)
{
    const QImage image =
        area->screen()
            ->grabWindow(area->winId(), rect.x(), rect.y(), rect.width(), rect.height())
            .toImage();
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 24 ? 1 : 0;
    return image.isNull() ? 0.0 : double(lit) / (image.width() * image.height());
}

// Width and height of the lit part of the area, measured along its middle row and middle
// column (the test pattern is bright across both). Empty when nothing is lit there.
inline QSize pictureSize(QWidget *area)
{
    const QImage image = area->screen()->grabWindow(area->winId()).toImage();
    if (image.isNull())
        return {};
    const auto span = [&](int count, const std::function<bool(int)> &litAt) {
        int first = -1;
        int last = -1;
        for (int i = 0; i < count; ++i) {
            if (litAt(i)) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        return first < 0 ? 0 : last - first + 1;
    };
    const int midX = image.width() / 2;
    const int midY = image.height() / 2;
    const int width = span(image.width(), [&](int x) { return qGray(image.pixel(x, midY)) > 24; });
    const int height =
        span(image.height(), [&](int y) { return qGray(image.pixel(midX, y)) > 24; });
    return {width, height};
}

// Within a tenth of the expected length (scaling rounds, the codec pads to whole blocks).
inline bool near(const QSize &measured, const QSize &expected)
{
    return qAbs(measured.width() - expected.width()) <= expected.width() / 10 &&
           qAbs(measured.height() - expected.height()) <= expected.height() / 10;
}

inline std::string text(const QSize &size)
{
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The engine redraws at its next frame: look again until the picture agrees or time is up.
// The next video's first picture comes from a new player while the one before is stopped
// away from the UI thread; under the sanitizers that takes several times as long.
inline bool eventually(const std::function<bool()> &holds)
{
    return waitUntil(holds, 4000);
}

// Whether the engine's readers of an MP3 and of an MPEG program stream are loaded: plug-ins
// it loads the first time it opens a file of that kind.
inline bool fileReadersLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    const QByteArray mapped = maps.readAll();
    return mapped.contains("libes_plugin.so") && mapped.contains("libps_plugin.so");
}

} // namespace video_window_test
