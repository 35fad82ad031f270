#pragma once

#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

/// The player area's own strip: play position with elapsed and total time, volume and mute.
/// It only reports what the user asked for; the player decides what the engine does.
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

    int volume() const;
    bool isMuted() const;

signals:
    /// The user moved the position slider; position runs from 0 to 1.
    void seekRequested(double position);
    /// The user moved the volume slider (0 to 100).
    void volumeChanged(int volume);
    void mutedChanged(bool muted);

private:
    void showMuted(bool muted);

    QSlider *m_position;
    QLabel *m_time;
    QSlider *m_volume;
    QToolButton *m_mute;
    qint64 m_length = 0;
};
