// The player with a real native video window, on a private X server.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "playback/vlc/vlc_media_player.h"
#include "support/test_media.h"

namespace {

constexpr int kTimeoutMs = 10000;

struct VideoWindow : testing::Test {
    TestMediaFolder media;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server";
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            static QTemporaryDir dir;
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
        }
    }
};

// Share of the pixels in rect of the area, in area coordinates, that are not black.
double litShare(QWidget *area, const QRect &rect)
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

// The engine redraws at its next frame: look again until the picture agrees or time is up.
bool eventually(const std::function<bool()> &holds)
{
    for (int i = 0; i < 100 && !holds(); ++i)
        QTest::qWait(20);
    return holds();
}

TEST_F(VideoWindow, DrawsTheVideoIntoTheAreaAtEachSize)
{
    VlcMediaPlayer player;
    player.resize(400, 340);
    player.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&player));
    QWidget *area = player.findChild<QWidget *>("videoArea");
    ASSERT_TRUE(area);
    EXPECT_TRUE(area->testAttribute(Qt::WA_NativeWindow));
    QSignalSpy ends(&player, &VlcMediaPlayer::endOfStream);
    QSignalSpy pictures(&player, &VlcMediaPlayer::pictureChanged);

    // A 176x144 clip; a band left of centre lies outside the picture at natural size
    // (88 pixels either side) and inside it at double size.
    player.setFileName(media.make("m1v", "film", 3.0));
    ASSERT_TRUE(pictures.wait(kTimeoutMs));
    EXPECT_TRUE(player.hasPicture());
    const QPoint c = area->rect().center();
    const QRect middle(c.x() - 20, c.y() - 20, 40, 40);
    const QRect leftBand(c.x() - 130, c.y() - 20, 20, 40);

    auto lit = [&](const QRect &r) { return litShare(area, r) > 0.5; };
    auto dark = [&](const QRect &r) { return litShare(area, r) < 0.05; };
    EXPECT_TRUE(eventually([&] { return lit(middle) && dark(leftBand); }))
        << "natural size: the picture in the middle, the sides black";

    player.setDisplaySize(2);
    EXPECT_TRUE(eventually([&] { return lit(middle) && lit(leftBand); }))
        << "double size reaches the band";

    player.setDisplaySize(1);
    EXPECT_TRUE(eventually([&] { return lit(middle) && dark(leftBand); }))
        << "half size shrinks back";

    ASSERT_TRUE(ends.wait(kTimeoutMs));
    EXPECT_EQ(ends.at(0).at(0).toInt(), 0);
    EXPECT_FALSE(player.hasPicture());
}

} // namespace
