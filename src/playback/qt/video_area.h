#pragma once

#include <chrono>

#include <QPixmap>
#include <QWidget>

#include "playback/qt/full_screen_controls.h"

class QLabel;
class QVBoxLayout;
class Player;
class PlayerControlStrip;
class PlayerInfoLine;

/// The player's area `MediaPlayer1`: the picture, the line naming what plays, the control
/// strip, and at full screen the strip over the picture with the pointer hidden. At full
/// screen with nothing of its own to show (a sound-only file, or nothing loaded) it shows a
/// stand-in image centred and keeps the line naming what plays. It shows what the Player
/// says and passes the user's requests to it; the engine draws into the native window it
/// hands over.
class VideoArea : public QWidget {
    Q_OBJECT
public:
    struct Options {
        /// The picture is a native X window the engine draws into; false when nothing is
        /// drawn (no display of X11, or tests without one).
        bool nativeVideo = false;
        /// How long the strip and the pointer stay at full screen after the pointer last
        /// moved.
        std::chrono::milliseconds controlsIdle = FullScreenControls::kDefaultIdle;
    };

    VideoArea(Player &player, const Options &options, QWidget *parent = nullptr);

    /// The native window the engine draws into, made at the first call; 0 when there is none.
    quintptr videoWindow();
    /// Makes the native windows of the picture and of what lies over it, once: the window
    /// calls it right after its first frame, and the engine's first request does otherwise.
    void createNativeWindows();
    /// Paints the picture's black background over what the engine left in it.
    void clearVideo();
    /// The message shown over the picture; empty when none.
    QString areaMessage() const;

    /// The image shown at full screen in place of a picture (the window's logo), and what a
    /// screen reader calls it.
    void setStandInImage(const QPixmap &image, const QString &accessibleName);
    /// Whether the stand-in is to be shown: the window decides it by the rule its own logo
    /// follows (no picture and no message); the area shows it only at full screen.
    void showStandIn(bool shown);

signals:
    /// The picture was double-clicked (the window switches full screen on and off with it).
    void pictureDoubleClicked();
    /// The picture is a native window from now on: what must stay above it must be one too.
    void nativeWindowsCreated();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMessage(const QString &text);
    void fitToVisiblePart();
    void showPlayState();
    void showFullScreenParts();
    void placeStandIn();

    Player &m_player;
    const Options m_options;
    QWidget *m_picture;
    QLabel *m_message;
    PlayerInfoLine *m_info;
    PlayerControlStrip *m_strip;
    QVBoxLayout *m_layout;
    FullScreenControls *m_controls = nullptr;
    QLabel *m_standIn = nullptr;
    bool m_fullScreen = false;
    bool m_standInWanted = false;
    bool m_nativeWindows = false;
};
