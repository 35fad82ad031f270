#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "playback/entry_player.h"
#include "playback/gapless_audio.h"
#include "playback/media_player_port.h"
#include "playback/vlc/vlc_handles.h"

/// MediaPlayer1: the player area, drawing video through libVLC into a native child window.
/// Every call is made on the UI thread; engine events are posted to it before they are
/// acted on.
class VlcMediaPlayer : public QWidget, public MediaPlayerPort {
    Q_OBJECT
public:
    struct Options {
        /// Dummy audio and video outputs and no native window: for tests without a display.
        bool headless = false;
        /// Where sound-only files play, one running straight on into the next. Unset: the
        /// desktop's sound server (none when headless). A factory that gives null, or an
        /// output that fails, leaves every file to the engine's own sound output.
        std::function<std::unique_ptr<PcmOutput>()> gaplessOutput = nullptr;
        /// Makes the engine instance from its start options. Unset: the process's shared
        /// instance. Tests make it fail to see the player say so.
        std::function<VlcSharedInstance(const std::vector<QByteArray> &)> engineInstance = nullptr;
        /// How far one entry may reach (items, nesting, network wait).
        EntryPlayer::Limits limits = {};
    };

    explicit VlcMediaPlayer(QWidget *parent = nullptr);
    VlcMediaPlayer(const Options &options, QWidget *parent = nullptr);
    ~VlcMediaPlayer() override;

    void setFileName(const QString &path) override;
    void play() override;
    void stop() override;
    void close() override;
    void setDisplaySize(int size) override;
    int displaySize() const override;

    /// The loaded file's path; empty when nothing is loaded.
    QString fileName() const;
    /// True while a video picture is being shown (the logo then stays behind it).
    bool hasPicture() const;
    /// What the engine plays now: the loaded file, or the item of its playlist that plays,
    /// as a local path (an address for items that are not local files); empty when none.
    QString nowPlaying() const;
    /// The message shown in the player area (a file that cannot be played); empty when none.
    QString message() const;
    /// Shows a short note over the control strip (files that were skipped); empty takes it
    /// away.
    void showNote(const QString &text);
    QString note() const;
    /// What the line over the control strip says plays ("再生中: name"); empty when nothing.
    QString nowPlayingText() const;

signals:
    /// The current media ended (emitted on the UI thread). result is 0 when it played,
    /// non-zero when it could not be opened or decoded.
    void endOfStream(int result);
    /// A picture appeared or went away.
    void pictureChanged(bool hasPicture);
    /// Full screen (display size 3) was entered or left; the window makes room for it.
    void fullScreenChanged(bool fullScreen);
    /// The engine began playing the current media, or the next item of its playlist, with at
    /// least one stream found in it.
    void started();
    /// The message in the player area changed; empty when it went away. While a message
    /// shows, the area has something to say even without a picture.
    void messageChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    // Pause and position, for the desktop's media controls.
public:
    /// Pauses the media that plays; nothing when none plays or it cannot pause (yet).
    void pause();
    /// Plays on from where the media was paused; nothing when it is not paused.
    void resume();
    void togglePause();
    /// True while the current media is paused. A new file, stop and close end a pause.
    bool isPaused() const;
    /// True from the start of a file until it ends, stops or fails (paused too).
    bool isRunning() const;
    /// Where the current item plays, in milliseconds; 0 when nothing runs.
    qint64 positionMs() const;
    /// The current item's length in milliseconds; 0 when nothing runs or it is not known.
    qint64 lengthMs() const;
    /// True while the current item can be moved to another position.
    bool canSeek() const;
    /// Moves the current item to position (milliseconds); nothing unless canSeek().
    void setPositionMs(qint64 position);
    /// Moves the current item by deltaMs from where it plays (or from the last such move, while
    /// the engine is still getting there), kept within the item. Returns the new position;
    /// -1 when it cannot seek.
    qint64 seekBy(qint64 deltaMs);

    // The volume and mute of the player's own strip; 0 to 100, clamped.
    int volume() const;
    void setVolume(int volume);
    bool isMuted() const;
    void setMuted(bool muted);

signals:
    /// The media was paused or played on from a pause.
    void pausedChanged(bool paused);
    /// The user moved the position with the control strip's slider (milliseconds).
    void seekedFromStrip(qint64 positionMs);
    /// The picture was double-clicked (the window switches full screen on and off with it).
    void pictureDoubleClicked();

private:
    // The engine item that was paused: any later start or stop gives a new generation,
    // which ends the pause without a word from here.
    std::optional<quint64> m_pausedGeneration;
};
