#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

/// The player area's own strip: play and pause, play position with elapsed and total time,
/// volume and mute. It only reports what the user asked for; the player decides what the
/// engine does.
class PlayerControlStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPositionSteps = 1000;

    explicit PlayerControlStrip(QWidget *parent = nullptr);

    /// Shows the play time and the length, both in milliseconds (0 when unknown).
    void setTimes(qint64 time, qint64 length);
    /// Lets the user move the position only while the media can seek.
    void setSeekable(bool seekable);
    /// Back to no media: position 0, times cleared, no seeking.
    void reset();
    /// The play button shows pause while media plays; it is off while no file is loaded.
    void setPlayState(bool playing, bool loaded);

    int volume() const;
    /// Moves the volume slider (clamped to 0 to 100); volumeChanged follows a change.
    void setVolume(int volume);
    bool isMuted() const;
    /// Sets the mute button; mutedChanged follows a change.
    void setMuted(bool muted);

signals:
    /// The user moved the position slider; position runs from 0 to 1.
    void seekRequested(double position);
    /// The user moved the volume slider (0 to 100).
    void volumeChanged(int volume);
    void mutedChanged(bool muted);
    /// The play button was clicked: pause what plays, or play.
    void playPauseClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class TimeText { Full, Elapsed, Hidden };
    void showMuted(bool muted);
    void showTime();
    void fitToWidth();

    QToolButton *m_playPause;
    QSlider *m_position;
    QLabel *m_time;
    QSlider *m_volume;
    QToolButton *m_mute;
    qint64 m_timeMs = 0;
    qint64 m_length = 0;
    TimeText m_timeText = TimeText::Full;
};
