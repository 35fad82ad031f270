#include "playback/qt/player_control_strip.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include "platform/qt/icons.h"
#include "platform/duration_text.h"

namespace {

// The position slider keeps at least this much room while other controls can give way: less
// is too little to aim at a point of a long file.
constexpr int kMinPositionWidth = 120;
constexpr int kWideVolume = 100;
constexpr int kNarrowVolume = 60;

/// A slider that jumps to the point clicked on its groove, as media players' sliders do, and
/// goes on as a drag from there. The style's own answer would be a page step towards it.
class JumpSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || event->buttons() != Qt::LeftButton ||
            minimum() == maximum()) {
            QSlider::mousePressEvent(event);
            return;
        }
        QStyleOptionSlider option;
        initStyleOption(&option);
        QRect handle =
            style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const QPoint at = event->position().toPoint();
        if (!handle.contains(at)) {
            const QRect groove =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
            // The handle's middle goes to the pointer.
            const int span = groove.width() - handle.width();
            const int offset = at.x() - groove.x() - handle.width() / 2;
            // Held from here on: the jump is the start of a drag, not a move of its own.
            setSliderDown(true);
            setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span,
                                                              option.upsideDown));
            initStyleOption(&option);
            handle =
                style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        }
        // Pressed on the handle, wherever it now is: a drag may follow and the release ends it.
        const QPointF onHandle(handle.center().x(), handle.center().y());
        QMouseEvent press(event->type(), onHandle, mapToGlobal(onHandle), event->button(),
                          event->buttons(), event->modifiers());
        QSlider::mousePressEvent(&press);
        event->setAccepted(press.isAccepted());
    }
};

} // namespace

PlayerControlStrip::PlayerControlStrip(QWidget *parent)
    : QWidget(parent), m_playPause(new QToolButton(this)),
      m_position(new JumpSlider(Qt::Horizontal, this)), m_time(new QLabel(this)),
      m_volume(new JumpSlider(Qt::Horizontal, this)), m_mute(new QToolButton(this))
{
    // Its own background: at full screen it lies over the picture.
    setAutoFillBackground(true);
    m_playPause->setObjectName(QStringLiteral("playPauseButton"));
    m_playPause->setAutoRaise(true);
    setPlayState(false, false);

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
    m_volume->setFixedWidth(kWideVolume);

    m_mute->setObjectName(QStringLiteral("muteButton"));
    m_mute->setAccessibleName(QStringLiteral("消音"));
    m_mute->setCheckable(true);
    m_mute->setAutoRaise(true);
    showMuted(false);

    // Clicks in the strip must not take the keyboard focus from the list: its keys and the
    // player's keys go on working.
    for (QWidget *w : std::initializer_list<QWidget *>{m_playPause, m_position, m_volume, m_mute})
        w->setFocusPolicy(Qt::NoFocus);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);
    layout->addWidget(m_playPause);
    layout->addWidget(m_position, 1);
    layout->addWidget(m_time);
    layout->addSpacing(8);
    layout->addWidget(m_mute);
    layout->addWidget(m_volume);

    connect(m_playPause, &QToolButton::clicked, this, &PlayerControlStrip::playPauseClicked);
    auto showDragged = [this] {
        m_timeMs = m_length * m_position->sliderPosition() / kPositionSteps;
        showTime();
    };
    connect(m_position, &QSlider::sliderPressed, this, showDragged);
    connect(m_position, &QSlider::sliderMoved, this, showDragged);
    connect(m_position, &QSlider::sliderReleased, this, [this] {
        emit seekRequested(static_cast<double>(m_position->value()) / kPositionSteps);
    });
    // The wheel and page steps move the slider without a drag: each is a seek as well.
    connect(m_position, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction && !m_position->isSliderDown())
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
    const bool newLength = length != m_length;
    m_length = length;
    if (m_position->isSliderDown())
        return;
    m_timeMs = time;
    showTime();
    const qint64 step = length > 0 ? time * kPositionSteps / length : 0;
    m_position->setValue(static_cast<int>(std::clamp<qint64>(step, 0, kPositionSteps)));
    // A longer length may need a wider time text.
    if (newLength)
        fitToWidth();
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

void PlayerControlStrip::setPlayState(bool playing, bool loaded)
{
    m_playPause->setEnabled(loaded);
    m_playPause->setIcon(glyphIcon(playing ? QStringLiteral("pause") : QStringLiteral("play")));
    m_playPause->setAccessibleName(playing ? QStringLiteral("一時停止") : QStringLiteral("再生"));
    m_playPause->setToolTip(playing ? QStringLiteral("一時停止する (Space)")
                                    : QStringLiteral("再生する (Space)"));
}

int PlayerControlStrip::volume() const
{
    return m_volume->value();
}

void PlayerControlStrip::setVolume(int volume)
{
    m_volume->setValue(std::clamp(volume, m_volume->minimum(), m_volume->maximum()));
}

bool PlayerControlStrip::isMuted() const
{
    return m_mute->isChecked();
}

void PlayerControlStrip::setMuted(bool muted)
{
    m_mute->setChecked(muted);
}

void PlayerControlStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToWidth();
}

void PlayerControlStrip::showMuted(bool muted)
{
    m_mute->setIcon(glyphIcon(muted ? QStringLiteral("muted") : QStringLiteral("volume")));
    m_mute->setToolTip(muted ? QStringLiteral("消音を解除する (M)")
                             : QStringLiteral("消音する (M)"));
}

void PlayerControlStrip::showTime()
{
    QString text = formatDuration(m_timeMs);
    if (m_timeText == TimeText::Full)
        text += QStringLiteral(" / ") + formatDuration(m_length);
    m_time->setText(text);
}

// A narrow strip keeps the position slider wide enough to aim with: the volume slider
// narrows and then goes (mute stays), then the time shows only the elapsed part and then
// goes, and the mute button goes last. The play button always stays.
void PlayerControlStrip::fitToWidth()
{
    struct Step {
        int volume;
        TimeText time;
        bool mute;
    };
    static constexpr Step kSteps[] = {
        {kWideVolume, TimeText::Full, true}, {kNarrowVolume, TimeText::Full, true},
        {0, TimeText::Full, true},           {0, TimeText::Elapsed, true},
        {0, TimeText::Hidden, true},         {0, TimeText::Hidden, false},
    };
    // Measured on the longest texts of this length, so that the layout stays put as the
    // seconds run.
    const QString longest = formatDuration(m_length);
    const QFontMetrics metrics = m_time->fontMetrics();
    const int fullTime = metrics.horizontalAdvance(longest + QStringLiteral(" / ") + longest) + 4;
    const int elapsedTime = metrics.horizontalAdvance(longest) + 4;
    const QMargins margins = layout()->contentsMargins();
    const int gap = layout()->spacing();
    const int fixed = margins.left() + margins.right() + m_playPause->sizeHint().width() + gap;
    const int muteWidth = m_mute->sizeHint().width() + gap + 8;

    const Step *chosen = std::end(kSteps) - 1;
    for (const Step &step : kSteps) {
        int taken = fixed;
        if (step.volume > 0)
            taken += step.volume + gap;
        if (step.time == TimeText::Full)
            taken += fullTime + gap;
        else if (step.time == TimeText::Elapsed)
            taken += elapsedTime + gap;
        if (step.mute)
            taken += muteWidth;
        if (width() - taken >= kMinPositionWidth) {
            chosen = &step;
            break;
        }
    }
    m_volume->setVisible(chosen->volume > 0);
    if (chosen->volume > 0)
        m_volume->setFixedWidth(chosen->volume);
    m_mute->setVisible(chosen->mute);
    m_time->setVisible(chosen->time != TimeText::Hidden);
    m_time->setMinimumWidth(chosen->time == TimeText::Full ? fullTime : elapsedTime);
    if (m_timeText != chosen->time) {
        m_timeText = chosen->time;
        showTime();
    }
}
