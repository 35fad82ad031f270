/*
 * Builds a horizontal strip with a position slider, a time label, a mute button and a volume
 * slider, and turns the user's moves into signals while the player pushes its state back through
 * setTimes, setSeekable and reset. setTimes stores the length that the drag handler later uses to
 * show the time under the thumb, so the label is only right once setTimes has been called with the
 * item's length. A seek is requested when a drag ends or a click lands on the groove, never during
 * the drag itself. Volume changes pass straight through, and a mute toggle first swaps the
 * button's icon and tooltip and then reports the change.
 */
#include "playback/vlc/player_control_strip.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "platform/qt/icons.h"
#include "platform/duration_text.h"

PlayerControlStrip::PlayerControlStrip(QWidget *parent)
    : QWidget(parent), m_position(new QSlider(Qt::Horizontal, this)), m_time(new QLabel(this)),
      m_volume(new QSlider(Qt::Horizontal, this)), m_mute(new QToolButton(this))
{
    m_position->setObjectName(QStringLiteral("positionSlider"));
    m_position->setAccessibleName(QStringLiteral("再生位置"));
    m_position->setRange(0, kPositionSteps);
    m_position->setEnabled(false);

    m_time->setObjectName(QStringLiteral("timeLabel"));
    m_time->setAccessibleName(QStringLiteral("経過時間と長さ"));

    m_volume->setObjectName(QStringLiteral("volumeSlider"));
    m_volume->setAccessibleName(QStringLiteral("音量"));
    m_volume->setRange(0, 100);
    m_volume->setValue(100);
    m_volume->setMaximumWidth(100);

    m_mute->setObjectName(QStringLiteral("muteButton"));
    m_mute->setAccessibleName(QStringLiteral("消音"));
    m_mute->setCheckable(true);
    m_mute->setAutoRaise(true);
    showMuted(false);

    // Clicks in the strip must not take the keyboard focus from the main window's keys.
    for (QWidget *w : {static_cast<QWidget *>(m_position), static_cast<QWidget *>(m_volume),
                       static_cast<QWidget *>(m_mute)})
        w->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_position, 1);
    layout->addWidget(m_time);
    layout->addSpacing(8);
    layout->addWidget(m_mute);
    layout->addWidget(m_volume);

    // While dragging, the label follows the thumb and not the clock: with m_length 200000 ms and
    // value 250, it shows 50000 ms of 200000.
    connect(m_position, &QSlider::sliderMoved, this,
            [this](int value) { setTimes(m_length * value / kPositionSteps, m_length); });
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        // The step becomes a fraction of the length, so 500 of 1000 requests 0.5.
        emit seekRequested(static_cast<double>(m_position->value()) / kPositionSteps);
    });
    // A click on the groove (no drag) moves by a page step and is a seek as well.
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        // When this signal fires, sliderPosition already holds the page step's result but value
        // does not yet, so sliderPosition is read.
        if (action == QAbstractSlider::SliderPageStepAdd ||
            action == QAbstractSlider::SliderPageStepSub)
            emit seekRequested(static_cast<double>(m_position->sliderPosition()) / kPositionSteps);
    });
    connect(m_volume, &QSlider::valueChanged, this, &PlayerControlStrip::volumeChanged);
    connect(m_mute, &QToolButton::toggled, this, [this](bool muted) {
        showMuted(muted);
        emit mutedChanged(muted);
    });
    setTimes(0, 0);
}

void PlayerControlStrip::setTimes(qint64 time, qint64 length)
{
    m_length = length;
    m_time->setText(formatDuration(time) + QStringLiteral(" / ") + formatDuration(length));
    // The label keeps updating, but the slider is left alone while held, so the clock does not
    // pull the thumb from under the user.
    if (m_position->isSliderDown())
        return;
    // Time 30000 of length 120000 gives step 250; the clamp keeps a time past the length, or a
    // negative one, within 0 to 1000, and an unknown length of 0 puts the thumb at 0.
    const qint64 step = length > 0 ? time * kPositionSteps / length : 0;
    m_position->setValue(static_cast<int>(std::clamp<qint64>(step, 0, kPositionSteps)));
}

void PlayerControlStrip::setSeekable(bool seekable)
{
    m_position->setEnabled(seekable);
}

void PlayerControlStrip::reset()
{
    setSeekable(false);
    setTimes(0, 0);
}

int PlayerControlStrip::volume() const
{
    return m_volume->value();
}

bool PlayerControlStrip::isMuted() const
{
    return m_mute->isChecked();
}

void PlayerControlStrip::showMuted(bool muted)
{
    m_mute->setIcon(glyphIcon(muted ? QStringLiteral("muted") : QStringLiteral("volume")));
    m_mute->setToolTip(muted ? QStringLiteral("消音を解除する") : QStringLiteral("消音する"));
}
