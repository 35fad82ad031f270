// The real window under a window manager (openbox) on a private X server: framed, placed
// and made full screen by the window manager, as on a desktop.
#include <gtest/gtest.h>

#include <ostream>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "main_window/qt/form1.h"
#include "playback/player.h"
#include "playback/vlc/vlc_player_assembly.h"
#include "support/widget_probes.h"

static void PrintTo(const QRect &r, std::ostream *os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

class Form1Framed : public testing::Test {
protected:
    void SetUp() override
    {
        form1.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form1));
        // The frame comes after the window is shown; until then the outer size is the
        // window's own.
        ASSERT_TRUE(waitUntil([&] { return form1.frameGeometry() != form1.geometry(); }, 5000))
            << "no window manager framed the window";
        settle();
    }

    /// Lets the window manager's replies in, until the window has kept its size a while.
    void settle()
    {
        QSize last;
        int still = 0;
        // Best effort: a window manager that keeps moving it fails the checks that follow.
        static_cast<void>(waitUntil(
            [&] {
                QTest::qWait(20);
                still = form1.frameGeometry().size() == last ? still + 1 : 0;
                last = form1.frameGeometry().size();
                return still >= 5;
            },
            3000));
    }

    void enterFullScreen()
    {
        form1.findChild<QAction *>(QStringLiteral("size_type_4"))->trigger();
        const QSize screen = form1.screen()->geometry().size();
        ASSERT_TRUE(waitUntil([&] { return form1.size() == screen; }, 5000));
        settle();
    }

    QWidget *control(const char *name)
    {
        QWidget *widget = form1.findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    /// Where the layout has put what follows the window's size.
    QList<QRect> places()
    {
        QList<QRect> rects;
        for (const char *name : {"List1", "Label1", "MediaPlayer1", "Text1", "Picture1"})
            rects << control(name)->geometry();
        return rects;
    }

    void resizeTo(const QSize &size)
    {
        form1.resize(size);
        ASSERT_TRUE(waitUntil([&] { return form1.size() == size; }, 5000));
        settle();
    }

    Form1 form1;
};

TEST_F(Form1Framed, FirstLayoutAlreadyCountsTheFrame)
{
    const QSize start = form1.size();
    const QList<QRect> atStart = places();

    resizeTo(start + QSize(120, 90));
    EXPECT_NE(places(), atStart);
    resizeTo(start);

    const QList<QRect> again = places();
    const char *names[] = {"List1", "Label1", "MediaPlayer1", "Text1", "Picture1"};
    for (int i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i], atStart[i]) << names[i];
    }
}

/// Closes every modal dialog a command opens, as a user who cancels it would.
class CancelDialogs {
public:
    CancelDialogs()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                dialog->reject();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};

TEST_F(Form1Framed, EveryMenuShortcutWorksInFullScreen)
{
    enterFullScreen();
    ASSERT_FALSE(form1.menuBar()->isVisible());
    CancelDialogs cancel;

    // Exit last: it closes the window.
    const struct {
        const char *action;
        Qt::Key key;
    } shortcuts[] = {{"add", Qt::Key_F},     {"folder", Qt::Key_G},  {"rem_one", Qt::Key_R},
                     {"rem_all", Qt::Key_S}, {"propaty", Qt::Key_U}, {"volume", Qt::Key_V},
                     {"about", Qt::Key_A},   {"play", Qt::Key_P},    {"stop", Qt::Key_T},
                     {"close", Qt::Key_C},   {"next", Qt::Key_N},    {"back", Qt::Key_B},
                     {"exit", Qt::Key_Q}};
    for (const auto &s : shortcuts) {
        auto *action = form1.findChild<QAction *>(QString::fromLatin1(s.action));
        ASSERT_NE(action, nullptr) << s.action;
        QSignalSpy triggered(action, &QAction::triggered);
        QApplication::setActiveWindow(&form1);
        QTest::keyClick(form1.windowHandle(), s.key, Qt::ControlModifier);
        EXPECT_EQ(triggered.count(), 1) << s.action;
        QApplication::processEvents();
    }
    EXPECT_FALSE(form1.isVisible());
}

TEST_F(Form1Framed, BannerShowsItsBeginningAfterFullScreen)
{
    auto *banner = qobject_cast<QLineEdit *>(control("Text1"));
    QWidget *list = control("List1");
    list->setFocus();
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }, 2000));

    enterFullScreen();
    QTest::keyClick(form1.windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return form1.menuBar()->isVisible(); }, 5000));
    settle();

    EXPECT_EQ(banner->cursorPosition(), 0);
    EXPECT_FALSE(banner->hasSelectedText());
    EXPECT_TRUE(list->hasFocus()) << "the focus goes back where it was";
}

TEST_F(Form1Framed, NarrowWindowKeepsTheLogoWithinThePlayer)
{
    QWidget *logo = control("Picture1");
    QWidget *player = form1.mediaPlayer1();
    QWidget *list = control("List1");
    // Narrower than the logo leaves the player room for.
    resizeTo(QSize(list->width() + logo->width() / 2 + 40, form1.height()));
    ASSERT_LT(player->width(), 319);

    ASSERT_TRUE(logo->isVisible());
    EXPECT_TRUE(player->geometry().contains(logo->geometry()))
        << "logo " << logo->geometry().x() << " player " << player->geometry().x();
    EXPECT_FALSE(logo->geometry().intersects(list->geometry()));
    // What is left shows the middle of the picture, centred where the whole one would be.
    EXPECT_NEAR(logo->geometry().center().x(), player->geometry().center().x(), 1);
    EXPECT_EQ(qobject_cast<QLabel *>(logo)->pixmap().size(), logo->size());
}

TEST_F(Form1Framed, SplitterTakesHoldAFewPixelsEitherSide)
{
    QWidget *splitter = control("Label1");
    QWidget *list = control("List1");
    QWidget *video = form1.mediaPlayer1()->findChild<QWidget *>(QStringLiteral("videoArea"));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->windowHandle(), nullptr) << "the video is a native window of its own";
    const int listWidth = list->width();
    const int reach = 6; // 90 twips

    // Just left of the bar, over the list: drag it 30 pixels right.
    QPoint at = splitter->mapTo(&form1, QPoint(-reach, splitter->height() / 2));
    QWidget *under = form1.childAt(at);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(form1.windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(form1.mediaPlayer1()->isVisible());
    QTest::mouseMove(form1.windowHandle(), at + QPoint(30, 0));
    QTest::mouseRelease(form1.windowHandle(), Qt::LeftButton, {}, at + QPoint(30, 0));
    QApplication::processEvents();
    EXPECT_TRUE(form1.mediaPlayer1()->isVisible());
    EXPECT_NEAR(list->width(), listWidth + 30, 1);

    // Just right of it, where the video's own window lies over everything: and back.
    at = video->mapFromGlobal(
        splitter->mapToGlobal(QPoint(splitter->width() + reach - 1, splitter->height() / 2)));
    ASSERT_TRUE(video->rect().contains(at));
    QTest::mouseMove(video->windowHandle(), at);
    EXPECT_EQ(video->cursor().shape(), Qt::SplitHCursor);
    QTest::mousePress(video->windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(form1.mediaPlayer1()->isVisible());
    // The drag goes on though the video has gone: the pointer is held for the bar.
    const QPoint back = video->mapTo(&form1, at) - QPoint(30, 0);
    QTest::mouseMove(form1.windowHandle(), back);
    QTest::mouseRelease(form1.windowHandle(), Qt::LeftButton, {}, back);
    QApplication::processEvents();
    EXPECT_TRUE(form1.mediaPlayer1()->isVisible());
    EXPECT_NEAR(list->width(), listWidth, 1);
}

} // namespace
