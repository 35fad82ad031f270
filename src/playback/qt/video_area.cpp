#include "playback/qt/video_area.h"

#include <algorithm>

#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "playback/display_size.h"
#include "playback/player.h"
#include "playback/qt/player_control_strip.h"
#include "playback/qt/player_info_line.h"

VideoArea::VideoArea(Player &player, const Options &options, QWidget *parent)
    : QWidget(parent), m_player(player), m_options(options)
{
    setObjectName(QStringLiteral("MediaPlayer1"));

    m_picture = new QWidget(this);
    m_picture->setObjectName(QStringLiteral("videoArea"));
    m_picture->setAccessibleName(QStringLiteral("映像"));
    m_picture->setAutoFillBackground(true);
    QPalette black = m_picture->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    m_picture->setPalette(black);

    m_message = new QLabel(m_picture);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->hide();
    auto *pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->addWidget(m_message);

    // Moves over the picture show the strip at full screen; the engine's own mouse handling is
    // off, so they reach the picture.
    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);

    m_strip = new PlayerControlStrip(this);
    m_strip->setObjectName(QStringLiteral("controlStrip"));
    m_info = new PlayerInfoLine(this);
    m_info->setObjectName(QStringLiteral("infoLine"));

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_picture, 1);
    m_layout->addWidget(m_info);
    m_layout->addWidget(m_strip);
    m_controls = new FullScreenControls(this, m_picture, m_strip, m_layout, options.controlsIdle);

    // Over the picture, not in it: the engine's own window inside the picture may still be
    // there when a sound-only file follows a video, and only a sibling window lies above it.
    m_standIn = new QLabel(this);
    m_standIn->setObjectName(QStringLiteral("standIn"));
    m_standIn->setScaledContents(true);
    m_standIn->setMouseTracking(true);
    m_standIn->installEventFilter(this);
    m_standIn->hide();
    if (parent)
        parent->installEventFilter(this);

    // What the player says.
    connect(&player, &Player::pictureChanged, this, [this](bool shown) {
        // A picture hides the note: the plain X11 output draws the picture alone, not the
        // whole area, and the note would show around it.
        m_message->setVisible(!shown && !m_message->text().isEmpty());
    });
    connect(&player, &Player::messageChanged, this, &VideoArea::showMessage);
    connect(&player, &Player::soundNoteChanged, this, &VideoArea::showMessage);
    connect(&player, &Player::nowPlayingTextChanged, m_info, &PlayerInfoLine::showNowPlaying);
    connect(&player, &Player::noteChanged, m_info, &PlayerInfoLine::showNote);
    connect(&player, &Player::timesChanged, m_strip, &PlayerControlStrip::setTimes);
    connect(&player, &Player::seekableChanged, m_strip, &PlayerControlStrip::setSeekable);
    connect(&player, &Player::volumeChanged, m_strip, &PlayerControlStrip::setVolume);
    connect(&player, &Player::mutedChanged, m_strip, &PlayerControlStrip::setMuted);
    connect(&player, &Player::stateChanged, this, &VideoArea::showPlayState);
    connect(&player, &Player::controlsUsed, this, [this] { m_controls->reveal(false); });
    connect(&player, &Player::fullScreenChanged, this, [this](bool fullScreen) {
        // Full screen is the picture alone, with the strip over it while the pointer moves.
        m_fullScreen = fullScreen;
        m_controls->setOverlay(fullScreen);
        showFullScreenParts();
    });
    m_strip->setVolume(player.volume());
    m_strip->setMuted(player.isMuted());

    // What the user asks of it.
    connect(m_strip, &PlayerControlStrip::seekRequested, &player, &Player::seekToShare);
    connect(m_strip, &PlayerControlStrip::playPauseClicked, this,
            [this] { m_player.playPause([this] { m_player.play(); }); });
    connect(m_strip, &PlayerControlStrip::volumeChanged, &player, &Player::setVolume);
    connect(m_strip, &PlayerControlStrip::mutedChanged, &player, &Player::setMuted);
    showPlayState();
}

quintptr VideoArea::videoWindow()
{
    if (!m_options.nativeVideo)
        return 0;
    createNativeWindows();
    return static_cast<quintptr>(m_picture->winId());
}

void VideoArea::createNativeWindows()
{
    if (!m_options.nativeVideo || m_nativeWindows)
        return;
    m_nativeWindows = true;
    // The engine draws into the picture's X window. Whatever lies over the picture must then
    // be a native window of its own, made after it so that it stacks above it: the strip at
    // full screen and the stand-in. Their ancestors become native windows too, so that each
    // X window is placed within its parent's (Qt places a native window within its parent
    // widget, not within the nearest native one). Until the engine draws, the picture is a
    // black area drawn with the rest of the window.
    for (QWidget *widget :
         {m_picture, static_cast<QWidget *>(m_strip), static_cast<QWidget *>(m_standIn)})
        widget->setAttribute(Qt::WA_NativeWindow);
    emit nativeWindowsCreated();
}

void VideoArea::clearVideo()
{
    if (m_options.nativeVideo && m_picture->isVisible())
        m_picture->repaint();
}

QString VideoArea::areaMessage() const
{
    return m_message->isVisible() ? m_message->text() : QString();
}

void VideoArea::setStandInImage(const QPixmap &image, const QString &accessibleName)
{
    m_standIn->setPixmap(image);
    m_standIn->setAccessibleName(accessibleName);
    showFullScreenParts();
}

void VideoArea::showStandIn(bool shown)
{
    if (shown == m_standInWanted)
        return;
    m_standInWanted = shown;
    showFullScreenParts();
}

void VideoArea::showFullScreenParts()
{
    // Without a picture the screen would be black: the stand-in and the line naming what
    // plays are shown instead. The line takes its room from the picture, and the strip at
    // full screen lies over the picture's bottom, so the line stays readable under it.
    const bool standIn = m_fullScreen && m_standInWanted && !m_standIn->pixmap().isNull();
    m_info->setVisible(!m_fullScreen || standIn);
    if (standIn) {
        m_layout->activate();
        placeStandIn();
        m_standIn->show();
        m_standIn->stackUnder(m_strip);
    } else {
        m_standIn->hide();
    }
}

void VideoArea::placeStandIn()
{
    const QSize image = m_standIn->pixmap().size();
    if (!image.isEmpty())
        m_standIn->setGeometry(standInPlace(image, m_picture->geometry()));
}

void VideoArea::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty() && !m_player.hasPicture());
}

void VideoArea::showPlayState()
{
    m_strip->setPlayState(m_player.state() == Player::State::Playing ||
                              m_player.state() == Player::State::Opening,
                          !m_player.fileName().isEmpty());
}

bool VideoArea::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        fitToVisiblePart();
    if (watched == m_picture && event->type() == QEvent::Resize) {
        // The engine draws in device pixels.
        m_player.setViewSize(m_picture->size() * m_picture->devicePixelRatio());
        if (m_controls) {
            placeStandIn();
            m_controls->place();
        }
    }
    // The stand-in lies over the picture and answers the pointer as the picture does.
    if (m_controls && (watched == m_picture || watched == m_standIn)) {
        switch (event->type()) {
        case QEvent::MouseMove:
            m_controls->pointerAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonPress:
            // The player's keys (pause, seek, volume) work once the picture was clicked.
            setFocus(Qt::MouseFocusReason);
            break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                emit pictureDoubleClicked();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoArea::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitToVisiblePart();
}

void VideoArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToVisiblePart();
    m_controls->place();
}

void VideoArea::fitToVisiblePart()
{
    // The window's layout may run the player's bottom edge past its parent (the window's
    // height it works from counts the title bar): keep the picture and the control strip
    // within the part that can be seen.
    QWidget *parent = parentWidget();
    if (!parent || !m_layout)
        return;
    const int hidden = std::clamp(y() + height() - parent->height(), 0, height());
    if (m_layout->contentsMargins().bottom() != hidden)
        m_layout->setContentsMargins(0, 0, 0, hidden);
}
