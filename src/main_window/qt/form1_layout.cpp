#include "main_window/qt/form1_layout.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include "platform/twips.h"

namespace {
// Both edges are rounded, so that neighbouring controls that share an edge in twips share
// it in pixels too.
void place(QWidget *widget, const ControlGeometry &g)
{
    const int left = twipsToPixels(g.left());
    const int top = twipsToPixels(g.top());
    const int right = twipsToPixels(double(g.left()) + g.width());
    const int bottom = twipsToPixels(double(g.top()) + g.height());
    widget->setGeometry(left, top, right - left, bottom - top);
}
} // namespace

QtForm1Layout::QtForm1Layout(const Form1LayoutWidgets &widgets) : m_w(widgets) {}

void QtForm1Layout::readWindow()
{
    const QSize outer = m_w.Form1->frameGeometry().size();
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
    place(m_w.Picture1, m_layout.Picture1);
    if (m_fullScreen) {
        // The layout keeps its nominal places; the player covers the window meanwhile.
        m_w.MediaPlayer1->setGeometry(m_w.MediaPlayer1->parentWidget()->rect());
    } else {
        place(m_w.MediaPlayer1, m_layout.MediaPlayer1);
    }
}

void QtForm1Layout::applyVisibility()
{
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
        // Escape must reach the window's key handling; the hidden list may have had focus.
        form1->setFocus(Qt::OtherFocusReason);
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
        // Back to the nominal places at once; the window's resize lays out again.
        resize();
    }
}
