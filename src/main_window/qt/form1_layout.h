#pragma once

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "main_window/layout.h"

class QMainWindow;
class QWidget;
class VideoArea;

/// The widgets whose places the layout decides, and those that full screen hides.
struct Form1LayoutWidgets {
    QMainWindow *Form1 = nullptr;
    QWidget *List1 = nullptr;
    QWidget *Label1 = nullptr;
    VideoArea *MediaPlayer1 = nullptr;
    QWidget *Text1 = nullptr;
    QWidget *Picture1 = nullptr;
    QWidget *Toolbar1 = nullptr;
    QWidget *StatusBar1 = nullptr;
    /// Hidden, with the widgets above, while the player shows full screen.
    QList<QWidget *> others;
};

/// Puts Form1's widgets where the layout in twips says, at 15 twips per pixel. The layout's
/// client area is the window's central widget, the parent of the placed widgets.
class QtForm1Layout {
public:
    explicit QtForm1Layout(const Form1LayoutWidgets &widgets);

    /// Resize of Form1: takes the window's outer size and the bars' heights, runs the pass
    /// and places the widgets.
    void resize();
    /// The window's outer size differs from the one the last pass read (the window manager
    /// has framed the window since).
    bool outerSizeChanged() const;
    void label1MouseDown();
    void label1MouseMove(float xTwips);
    void label1MouseUp();

    /// The player shows a picture or a message (the logo then gives way to it).
    void setPlayerShows(bool picture, bool message);

    /// The player's full-screen presentation: the window covers its screen with only the
    /// player in it. The player widget stays where it is in the widget tree, so that its
    /// native video window is never recreated; the logo stays behind, hidden, and the player
    /// shows its own stand-in by the logo's rule.
    void setFullScreen(bool fullScreen);

private:
    void readWindow();
    void applyGeometry();
    void applyVisibility();
    void placeLogo();

    Form1LayoutWidgets m_w;
    Form1Layout m_layout;
    bool m_fullScreen = false;
    QSize m_outerSize;
    QPixmap m_logo;
    QRect m_logoPart;

    struct Saved {
        QRect geometry;
        Qt::WindowStates states;
        QList<QPointer<QWidget>> hidden;
        QPointer<QWidget> focus;
    } m_saved;
};
