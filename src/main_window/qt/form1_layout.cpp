#include "main_window/qt/form1_layout.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include "platform/twips.h"
#include "playback/qt/video_area.h"

namespace {
// Both edges are rounded, so that neighbouring controls that share an edge in twips share
// it in pixels too.
QRect pixelRect(const ControlGeometry &g)
{
    const int left = twipsToPixels(g.left());
    const int top = twipsToPixels(g.top());
    const int right = twipsToPixels(double(g.left()) + g.width());
    const int bottom = twipsToPixels(double(g.top()) + g.height());
    return QRect(left, top, right - left, bottom - top);
}

void place(QWidget *widget, const ControlGeometry &g)
{
    widget->setGeometry(pixelRect(g));
}
} // namespace

QtForm1Layout::QtForm1Layout(const Form1LayoutWidgets &widgets) : m_w(widgets)
{
    if (auto *logo = qobject_cast<QLabel *>(m_w.Picture1))
        m_logo = logo->pixmap();
    m_w.MediaPlayer1->showStandIn(m_layout.logoShown());
}

bool QtForm1Layout::outerSizeChanged() const
{
    return m_w.Form1->frameGeometry().size() != m_outerSize;
}

void QtForm1Layout::readWindow()
{
    const QSize outer = m_w.Form1->frameGeometry().size();
    m_outerSize = outer;
    m_layout.W = pixelsToTwips(outer.width());
    m_layout.H = pixelsToTwips(outer.height());
    m_layout.Toolbar1.setHeight(pixelsToTwips(m_w.Toolbar1->height()));
    m_layout.StatusBar1.setHeight(pixelsToTwips(m_w.StatusBar1->height()));
}

void QtForm1Layout::applyGeometry()
{
    place(m_w.List1, m_layout.List1);
    place(m_w.Label1, m_layout.Label1);
    place(m_w.Text1, m_layout.Text1);
    placeLogo();
    if (m_fullScreen) {
        // The layout keeps its nominal places; the player covers the window meanwhile.
        m_w.MediaPlayer1->setGeometry(m_w.MediaPlayer1->parentWidget()->rect());
    } else {
        place(m_w.MediaPlayer1, m_layout.MediaPlayer1);
    }
}

void QtForm1Layout::placeLogo()
{
    // The logo belongs to the player area: where a narrow player leaves no room for all of
    // it, only the part over the player is shown, cut from the picture where it stands.
    const QRect logo = pixelRect(m_layout.Picture1);
    const QRect shown = logo.intersected(pixelRect(m_layout.MediaPlayer1));
    m_w.Picture1->setGeometry(shown);
    auto *label = qobject_cast<QLabel *>(m_w.Picture1);
    if (!label || m_logo.isNull() || shown.isEmpty())
        return;
    const QRect part = shown.translated(-logo.topLeft());
    if (part == m_logoPart)
        return;
    m_logoPart = part;
    label->setPixmap(part == m_logo.rect() ? m_logo : m_logo.copy(part));
}

void QtForm1Layout::applyVisibility()
{
    // One rule for the logo in the window and for the player's stand-in at full screen.
    m_w.MediaPlayer1->showStandIn(m_layout.logoShown());
    if (m_fullScreen)
        return;
    m_w.MediaPlayer1->setVisible(m_layout.MediaPlayer1.isVisible());
    m_w.Picture1->setVisible(m_layout.logoShown());
}

void QtForm1Layout::resize()
{
    readWindow();
    m_layout.resize();
    applyGeometry();
}

void QtForm1Layout::label1MouseDown()
{
    m_layout.label1MouseDown();
    applyVisibility();
}

void QtForm1Layout::label1MouseMove(float xTwips)
{
    readWindow();
    m_layout.label1MouseMove(xTwips);
    applyGeometry();
}

void QtForm1Layout::label1MouseUp()
{
    m_layout.label1MouseUp();
    applyVisibility();
}

void QtForm1Layout::setPlayerShows(bool picture, bool message)
{
    m_layout.setPlayerShows(picture, message);
    applyVisibility();
}

void QtForm1Layout::setFullScreen(bool fullScreen)
{
    if (fullScreen == m_fullScreen)
        return;
    QMainWindow *form1 = m_w.Form1;
    if (fullScreen) {
        m_saved.geometry = form1->geometry();
        m_saved.states = form1->windowState();
        m_saved.hidden.clear();
        // The window takes the focus before the widgets go, or each hidden one would pass it
        // on to the next in the tab chain; the banner would take it that way and select
        // its whole text, and show its end after full screen.
        m_saved.focus = QApplication::focusWidget();
        form1->setFocus(Qt::OtherFocusReason);
        QList<QWidget *> toHide{form1->menuWidget(), m_w.Toolbar1, m_w.List1,     m_w.Label1,
                                m_w.Text1,           m_w.Picture1, m_w.StatusBar1};
        toHide += m_w.others;
        for (QWidget *widget : toHide) {
            if (widget && widget->isVisibleTo(form1)) {
                widget->hide();
                m_saved.hidden << widget;
            }
        }
        m_fullScreen = true;
        // The central widget takes the room of the hidden bars now, not at the next event,
        // so that the player covers the window even when the window's size stays the same.
        form1->layout()->activate();
        // The player must stay mapped: it is only raised and stretched over the window.
        m_w.MediaPlayer1->show();
        m_w.MediaPlayer1->raise();
        applyGeometry();
        QScreen *screen = form1->screen();
        form1->showFullScreen();
        // Without a window manager showFullScreen() leaves the size alone.
        if (screen)
            form1->setGeometry(screen->geometry());
    } else {
        m_fullScreen = false;
        form1->setWindowState(m_saved.states & ~Qt::WindowFullScreen);
        if (!(m_saved.states & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            form1->setGeometry(m_saved.geometry);
        for (const QPointer<QWidget> &widget : std::as_const(m_saved.hidden)) {
            if (widget)
                widget->show();
        }
        m_saved.hidden.clear();
        form1->layout()->activate();
        m_w.Picture1->raise();
        applyVisibility();
        if (m_saved.focus && m_saved.focus->isVisible() && m_saved.focus->window() == form1)
            m_saved.focus->setFocus(Qt::OtherFocusReason);
        m_saved.focus = nullptr;
        // Back to the nominal places at once; the window's resize lays out again.
        resize();
    }
}
