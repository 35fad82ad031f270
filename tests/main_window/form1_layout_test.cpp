// The layout and full screen on the real window, on a private X server.
#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "main_window/qt/form1.h"
#include "platform/twips.h"
#include "playback/player.h"
#include "playback/qt/player_info_line.h"
#include "playback/qt/video_area.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/qt_print.h"
#include "support/test_media.h"
#include "support/wait.h"

namespace {

/// Runs a check when its widget is first painted, before anything queued by the paint runs.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> check) : m_check(std::move(check)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_check) {
            m_check();
            m_check = nullptr;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_check;
};

class Form1OnScreen : public testing::Test {
protected:
    void SetUp() override
    {
        form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
        QApplication::processEvents();
    }

    template <typename T = QWidget> T *control(const char *name)
    {
        T *widget = form1.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QRect inWindow(QWidget *widget)
    {
        return QRect(widget->mapTo(&form1, QPoint(0, 0)), widget->size());
    }

    QList<QWidget *> othersThanPlayer()
    {
        return {form1.menuBar(),   control("Toolbar1"), control("Toolbar2"), control("List1"),
                control("Label1"), control("Text1"),    control("Picture1"), control("StatusBar1")};
    }

    Form1 form1;
};

TEST_F(Form1OnScreen, FullScreenCoversTheScreenAndEscapeBringsThePlayerBack)
{
    VideoArea *player = form1.mediaPlayer1();
    QWidget *video = player->findChild<QWidget *>(QStringLiteral("videoArea"));
    ASSERT_NE(video, nullptr);
    const WId videoWindow = video->winId();
    const QRect normalGeometry = form1.geometry();
    const QRect playerPlace = player->geometry();
    const QRect screen = form1.screen()->geometry();
    ASSERT_NE(normalGeometry.size(), screen.size());

    control<QAction>("size_type_4")->trigger();

    EXPECT_EQ(form1.player().displaySize(), DisplaySize::FullScreen);
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == screen; }));
    QApplication::processEvents();
    EXPECT_EQ(inWindow(player), QRect(QPoint(0, 0), screen.size()));
    EXPECT_TRUE(video->isVisible());
    for (QWidget *widget : othersThanPlayer())
        EXPECT_FALSE(widget->isVisible()) << widget->objectName().toStdString();

    // Escape as the window system delivers it: to whatever has the focus in the window.
    QTest::keyClick(form1.windowHandle(), Qt::Key_Escape);

    EXPECT_EQ(form1.player().displaySize(), DisplaySize::Default);
    EXPECT_TRUE(form1.isVisible());
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == normalGeometry; }));
    QApplication::processEvents();
    EXPECT_EQ(player->geometry(), playerPlace);
    EXPECT_TRUE(inWindow(player).contains(inWindow(video)));
    EXPECT_EQ(video->winId(), videoWindow); // the engine's window was never recreated
    EXPECT_TRUE(player->isVisible());
    for (QWidget *widget : othersThanPlayer())
        EXPECT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // The menu still marks full screen: only the menu moves the marks.
    EXPECT_TRUE(control<QAction>("size_type_4")->isChecked());

    QTest::keyClick(form1.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(form1.isVisible());
}

// A double-click on the picture sets the size as the display-size drop-down does: full
// screen, and from there the default size. The menu's marks follow the menu alone.
TEST_F(Form1OnScreen, DoubleClickOnThePictureSwitchesFullScreenLikeTheDropDown)
{
    VideoArea *player = form1.mediaPlayer1();
    QWidget *video = player->findChild<QWidget *>(QStringLiteral("videoArea"));
    ASSERT_NE(video, nullptr);
    const QRect normalGeometry = form1.geometry();
    const QRect screen = form1.screen()->geometry();
    auto marks = [&] {
        QString checked;
        for (int i = 1; i <= 4; ++i)
            checked +=
                control<QAction>(QStringLiteral("size_type_%1").arg(i).toLatin1())->isChecked()
                    ? '1'
                    : '0';
        return checked;
    };

    control<QAction>("size_type_3")->trigger();
    ASSERT_EQ(form1.player().displaySize(), DisplaySize::Double);
    QTest::mouseDClick(video, Qt::LeftButton);
    EXPECT_EQ(form1.player().displaySize(), DisplaySize::FullScreen);
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == screen; }));
    EXPECT_FALSE(control("List1")->isVisible());
    EXPECT_EQ(marks(), QStringLiteral("0010")) << "still 200%, as the menu chose";

    QTest::mouseDClick(video, Qt::LeftButton);
    EXPECT_EQ(form1.player().displaySize(), DisplaySize::Default)
        << "leaving goes to the default size, as Escape does";
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == normalGeometry; }));
    EXPECT_TRUE(control("List1")->isVisible());
    EXPECT_EQ(marks(), QStringLiteral("0010"));

    // Full screen chosen from the menu is left the same way; Escape then closes the window.
    control<QAction>("size_type_4")->trigger();
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == screen; }));
    QTest::mouseDClick(video, Qt::LeftButton);
    EXPECT_EQ(form1.player().displaySize(), DisplaySize::Default);
    EXPECT_EQ(marks(), QStringLiteral("0001"));
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == normalGeometry; }));
    QTest::keyClick(form1.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(form1.isVisible());
}

// Full screen with a sound-only file has no picture to show: the logo stands in, whole and
// centred on the screen, with the line naming what plays under it and the strip above that
// line when the pointer moves. Leaving puts every widget back where it was.
TEST_F(Form1OnScreen, FullScreenWithoutAPictureShowsTheLogoAndWhatPlays)
{
    TestMediaFolder media;
    const QString song =
        media.makeTagged(QStringLiteral("mp3"), QStringLiteral("song"), 30,
                         {QStringLiteral("title=夜の歌"), QStringLiteral("artist=歌手")});
    const QString playing = QStringLiteral("再生中: 夜の歌 — 歌手");
    VideoArea *player = form1.mediaPlayer1();
    auto *standIn = player->findChild<QLabel *>(QStringLiteral("standIn"));
    auto *line = player->findChild<PlayerInfoLine *>(QStringLiteral("infoLine"));
    QWidget *strip = player->findChild<QWidget *>(QStringLiteral("controlStrip"));
    QWidget *logo = control("Picture1");
    ASSERT_TRUE(standIn && line && strip && logo);
    EXPECT_FALSE(standIn->accessibleName().isEmpty());
    form1.module1().ListAddFile(song);
    control<QAction>("next")->trigger();
    ASSERT_TRUE(waitUntil([&] { return line->nowPlaying() == playing; }, 30000))
        << line->nowPlaying().toStdString();
    ASSERT_FALSE(form1.player().hasPicture());
    const QRect normalGeometry = form1.geometry();
    const QRect playerPlace = player->geometry();
    const QRect logoPlace = logo->geometry();
    const QRect linePlace = line->geometry();
    ASSERT_TRUE(logo->isVisible());
    EXPECT_FALSE(standIn->isVisible()) << "the window's own logo shows outside full screen";
    const QRect screen = form1.screen()->geometry();
    const QSize logoSize = QPixmap(QStringLiteral(":/korvel/logo.png")).size();
    ASSERT_FALSE(logoSize.isEmpty());

    control<QAction>("size_type_4")->trigger();
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == screen; }));
    QApplication::processEvents();

    auto onScreen = [&](QWidget *widget) {
        return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    };
    ASSERT_TRUE(standIn->isVisible());
    EXPECT_TRUE(screen.contains(onScreen(standIn))) << testing::PrintToString(onScreen(standIn));
    EXPECT_EQ(standIn->size(), logoSize) << "the screen has room for all of it";
    EXPECT_NEAR(onScreen(standIn).center().x(), screen.center().x(), 1);
    EXPECT_FALSE(logo->isVisible());
    ASSERT_TRUE(line->isVisible());
    EXPECT_EQ(line->nowPlaying(), playing);
    EXPECT_TRUE(screen.contains(onScreen(line))) << testing::PrintToString(onScreen(line));
    EXPECT_FALSE(onScreen(line).intersects(onScreen(standIn)));
    EXPECT_EQ(onScreen(line).bottom(), screen.bottom()) << "the line sits at the screen's foot";

    // The pointer moves: the strip comes up over the bottom of the picture, above the line.
    QCursor::setPos(screen.center() + QPoint(40, 40));
    ASSERT_TRUE(waitUntil([&] { return strip->isVisible(); }));
    EXPECT_FALSE(onScreen(strip).intersects(onScreen(line)));
    EXPECT_EQ(onScreen(strip).bottom() + 1, onScreen(line).top());

    // The logo answers a double-click as the picture does: back to the window.
    QTest::mouseDClick(standIn, Qt::LeftButton);
    EXPECT_EQ(form1.player().displaySize(), DisplaySize::Default);
    ASSERT_TRUE(waitUntil([&] { return form1.geometry() == normalGeometry; }));
    QApplication::processEvents();
    EXPECT_FALSE(standIn->isVisible());
    EXPECT_TRUE(logo->isVisible());
    EXPECT_EQ(logo->geometry(), logoPlace);
    EXPECT_EQ(player->geometry(), playerPlace);
    EXPECT_EQ(line->geometry(), linePlace);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(line->nowPlaying(), playing);
}

// The first frame is drawn into the one X window of the form; the player's native windows
// come right after it, each in its place and the logo above the picture.
TEST(Form1FirstFrame, NativeWindowsComeAfterTheFirstPaintInTheirPlaces)
{
    Form1 form1;
    VideoArea *player = form1.mediaPlayer1();
    QWidget *picture = player->findChild<QWidget *>(QStringLiteral("videoArea"));
    QWidget *strip = player->findChild<QWidget *>(QStringLiteral("controlStrip"));
    QWidget *standIn = player->findChild<QWidget *>(QStringLiteral("standIn"));
    QWidget *logo = form1.findChild<QWidget *>(QStringLiteral("Picture1"));
    ASSERT_TRUE(picture && strip && standIn && logo);
    auto nativeChildren = [&] {
        QStringList names;
        for (QWidget *widget : form1.findChildren<QWidget *>()) {
            if (!widget->isWindow() && widget->internalWinId())
                names << widget->objectName();
        }
        return names;
    };
    QStringList atFirstPaint{QStringLiteral("(not painted)")};
    PaintWatch watch([&] { atFirstPaint = nativeChildren(); });
    form1.installEventFilter(&watch);
    form1.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
    EXPECT_TRUE(atFirstPaint.isEmpty()) << atFirstPaint.join(u' ').toStdString();

    ASSERT_TRUE(waitUntil([&] { return picture->internalWinId() && logo->internalWinId(); }));
    QApplication::processEvents();
    for (QWidget *widget : {picture, strip, standIn, logo}) {
        ASSERT_TRUE(widget->internalWinId()) << widget->objectName().toStdString();
        // Qt places an X window within its parent widget: a native window inside a widget
        // without one of its own would land off its place.
        const QPoint inNativeParent = widget->mapTo(widget->nativeParentWidget(), QPoint(0, 0));
        EXPECT_EQ(widget->windowHandle()->geometry(), QRect(inNativeParent, widget->size()))
            << widget->objectName().toStdString();
    }
    // Only the player and what holds it: the toolbars, the list and the bars stay drawn in
    // the form's window.
    for (const char *name : {"Toolbar1", "Toolbar2", "List1", "Label1", "Text1", "StatusBar1"})
        EXPECT_FALSE(form1.findChild<QWidget *>(QLatin1String(name))->internalWinId()) << name;

    // The screen shows what the widgets draw: no X window covers another's place, and the
    // logo is seen over the black picture, not under it.
    const QImage drawn = form1.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint topLeft = form1.mapToGlobal(QPoint(0, 0));
    auto differing = [&] {
        const QImage shown =
            form1.screen()
                ->grabWindow(0, topLeft.x(), topLeft.y(), drawn.width(), drawn.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        if (shown.size() != drawn.size())
            return int(drawn.sizeInBytes());
        int count = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                count += shown.pixel(x, y) != drawn.pixel(x, y);
        }
        return count;
    };
    EXPECT_TRUE(waitUntil([&] { return differing() * 500 < drawn.width() * drawn.height(); }))
        << differing() << " pixels differ";
}

TEST_F(Form1OnScreen, WidgetsFollowTheLayoutInPixels)
{
    const int w = 900, h = 700;
    form1.resize(w, h);
    ASSERT_TRUE(waitUntil([&] { return form1.size() == QSize(w, h); }));
    QApplication::processEvents();

    // Client coordinates are those of the central widget; with no window manager the
    // outer size is the window's own. Player: left 2815 twips, right edge at W - 140.
    QWidget *player = form1.mediaPlayer1();
    EXPECT_EQ(player->geometry().left(), twipsToPixels(2815));
    EXPECT_EQ(player->geometry().right() + 1, twipsToPixels(w * 15.0 - 140));
    EXPECT_EQ(player->geometry().top(), twipsToPixels(1590));
    QWidget *banner = control("Text1");
    EXPECT_EQ(banner->geometry().right() + 1, twipsToPixels(w * 15.0 - 130));
    QWidget *list = control("List1");
    EXPECT_EQ(list->geometry(),
              QRect(0, twipsToPixels(1305), twipsToPixels(2775), twipsToPixels(h * 15.0 - 2255)));
}

TEST_F(Form1OnScreen, DraggingTheSplitterHidesPlayerAndLogoAndWidensTheList)
{
    QWidget *splitter = control("Label1");
    QWidget *list = control("List1");
    QWidget *player = form1.mediaPlayer1();
    QWidget *logo = control("Picture1");
    const int listWidth = list->width();
    const int playerLeft = player->x();

    const QPoint grip(splitter->width() / 2, splitter->height() / 2);
    QTest::mousePress(splitter, Qt::LeftButton, {}, grip);
    EXPECT_FALSE(player->isVisible());
    EXPECT_FALSE(logo->isVisible());

    QTest::mouseMove(splitter, grip + QPoint(40, 0));
    EXPECT_NEAR(list->width(), listWidth + 40, 1);
    EXPECT_NEAR(player->x(), playerLeft + 40, 1);
    EXPECT_EQ(splitter->x(), list->width() - 1); // 20 twips of overlap

    QTest::mouseRelease(splitter, Qt::LeftButton, {}, splitter->rect().center());
    EXPECT_TRUE(player->isVisible());
    EXPECT_TRUE(logo->isVisible());
    // The logo is centred over the player, 40 twips above its centre.
    EXPECT_NEAR(logo->geometry().center().x(), player->geometry().center().x(), 1);
    EXPECT_NEAR(logo->geometry().center().y(), player->geometry().center().y() - twipsToPixels(40),
                2);

    // Moving with no button held changes nothing.
    const QRect listAfter = list->geometry();
    QTest::mouseMove(splitter, splitter->rect().center() + QPoint(30, 0));
    EXPECT_EQ(list->geometry(), listAfter);
}

} // namespace
