#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>

#include "playback/display_size.h"
#include "playback/entry_player.h"
#include "playback/media_engine_port.h"
#include "playback/media_player_port.h"
#include "playback/media_tags.h"
#include "playback/player_keys.h"

/// How an entry ended: played (problem None), or why it could not be, with the message the
/// player showed for it.
struct EntryEnd {
    MediaProblem problem = MediaProblem::None;
    QString message;
    bool played() const { return problem == MediaProblem::None; }
};
Q_DECLARE_METATYPE(EntryEnd)

/// The player `MediaPlayer1` as the program drives it: the entry that plays, pause, seeking,
/// volume and mute, the display size, where the engine's sound goes and what the line over
/// the controls says. It decides; the engine behind MediaEnginePort carries out, and the
/// player's area only shows what it says. Lives on the UI thread.
class Player : public QObject, public MediaPlayerPort {
    Q_OBJECT
public:
    enum class State {
        Empty,   ///< no file
        Stopped, ///< a file, stopped, ended or failed
        Opening, ///< started, nothing of it playing yet
        Playing,
        Paused,
    };

    /// While an item plays without sound for want of a sound server, the server is asked
    /// this often whether it is back ...
    static constexpr std::chrono::milliseconds kSoundRetry{1000};
    /// ... at most this many times for each loss; then the item plays on silent, with a note.
    static constexpr int kSoundTries = 5;
    /// Switching the engine's own output takes milliseconds; one that has not ended by then is
    /// taken as stuck (a sound server that took the connection and does not answer), and the
    /// item plays silent instead of waiting for it.
    static constexpr std::chrono::milliseconds kOutputWait{500};

    struct Options {
        /// Nothing is to be heard (tests without a sound server): the engine's own output is
        /// always none, and that is not worth a note.
        bool silent = false;
        /// How far one entry may reach (items, nesting, network wait).
        EntryPlayer::Limits limits = {};
        /// Makes the engine when warmUp is called (once the playlist has a file), so that the
        /// first file the user picks starts without waiting for it. Off: when the first file
        /// is played.
        bool warmUp = false;
        /// How often the sound server is asked again while an item plays silent for want
        /// of it.
        std::chrono::milliseconds soundRetry = kSoundRetry;
        /// How long the item waits for its output to switch.
        std::chrono::milliseconds outputWait = kOutputWait;
    };

    /// Volume steps from 0 to 100; a new player plays at full volume.
    static constexpr int kMaxVolume = 100;

    Player(MediaEnginePort &engine, const Options &options, QObject *parent = nullptr);
    ~Player() override;

    // MediaPlayerPort
    void setFileName(const QString &path) override;
    void play() override;
    void stop() override;
    void close() override;
    void setDisplaySize(DisplaySize size) override;
    DisplaySize displaySize() const override { return m_displaySize; }
    /// With Options::warmUp, makes the engine once, after the event that asks (the list the
    /// file joined is shown first); a failure is left for the first play to report.
    void warmUp() override;
    void setUpcoming(std::function<QString()> next) override
    {
        m_entry->setUpcoming(std::move(next));
    }
    /// The room the picture has, in pixels: a size at which the picture would not fit shows
    /// it whole instead, as large as fits.
    void setViewSize(const QSize &size);
    /// The scale the picture is shown at for size, a picture of video in a view of view:
    /// the size's own where it fits, else 0 (fitted to the view, whole and in its aspect).
    static double scaleFor(DisplaySize size, const QSize &video, const QSize &view);

    State state() const;
    /// The loaded file's path; empty when nothing is loaded.
    QString fileName() const { return m_entry->fileName(); }
    /// What plays now: the loaded file, or the item of its playlist that plays, as a local
    /// path (an address for items that are not local files); empty when nothing runs.
    QString nowPlaying() const;
    /// The message of a file that cannot be played; empty when none.
    QString message() const { return m_entry->message(); }
    /// True while a video picture is shown.
    bool hasPicture() const { return m_entry->hasPicture(); }
    /// True from the start of a file until it ends, stops or fails (paused too).
    bool isRunning() const { return m_entry->isRunning(); }
    bool isPaused() const;
    /// How the entry ended last.
    EntryEnd lastEnd() const { return {m_entry->problem(), m_entry->message()}; }

    /// Pauses what plays; nothing when nothing plays or it cannot pause (yet).
    void pause();
    /// Plays on from a pause; nothing when not paused.
    void resume();
    void togglePause();
    /// The one play/pause control: a stopped file starts through start (the play command as
    /// its button runs it); anything else pauses or plays on.
    void playPause(const std::function<void()> &start);
    /// Carries out a player key. Held down, pause and mute would flicker on and off: only
    /// seek and volume repeat. start is as for playPause().
    void runKey(const PlayerKeyAction &action, bool autoRepeat, const std::function<void()> &start);

    /// Where the current item plays and its length, in milliseconds; 0 when nothing runs or
    /// it is not known.
    qint64 positionMs() const;
    qint64 lengthMs() const;
    /// True while the current item can be moved to another position.
    bool canSeek() const;
    /// Moves the current item to position (milliseconds), kept within the item, and tells the
    /// new time at once, paused or not; nothing unless canSeek().
    void setPositionMs(qint64 position);
    /// Moves the current item by deltaMs from where it plays (or from the last such move,
    /// while the engine is still getting there), kept within the item. Returns the new
    /// position; -1 when it cannot seek.
    qint64 seekBy(qint64 deltaMs);
    /// Moves to a share (0 to 1) of the item, as the position slider asks.
    void seekToShare(double share);

    /// 0 to 100, clamped.
    int volume() const { return m_volume; }
    void setVolume(int volume);
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);
    /// A change of volume is meant to be heard: it ends a mute.
    void stepVolume(int delta);

    /// The tags of what plays now (title, artist, album, cover); empty until they have been
    /// read, and when it has none or nothing plays. tagsChanged() tells when they change.
    MediaTags tags() const { return m_playingName.isEmpty() ? MediaTags() : m_tags; }

    /// What the line over the controls says plays ("再生中: name", the name being the tags'
    /// "title — artist" where the file has a title); empty when nothing.
    QString nowPlayingText() const { return m_nowPlayingText; }
    /// The short note beside it (files that were skipped); empty for none.
    QString note() const { return m_note; }
    void setNote(const QString &text);
    /// Said in the player's area when nothing can be heard; empty until then.
    QString soundNote() const { return m_soundNote; }

    /// Whether an item that ended showed anything of itself, judged from the engine's counts.
    static bool wasDecoded(const EngineEvidence &evidence);

signals:
    /// The current media ended: 0 when it played, 1 when it could not be opened or decoded.
    void endOfStream(int result);
    /// The same end, with why it could not be played.
    void ended(const EntryEnd &end);
    /// The entry, or the next item of its playlist, began playing with a stream found in it.
    void started();
    void pictureChanged(bool hasPicture);
    void messageChanged(const QString &text);
    void stateChanged();
    void pausedChanged(bool paused);
    /// Full screen was entered or left; the window makes room for it.
    void fullScreenChanged(bool fullScreen);
    /// The play time and the length moved (milliseconds; 0 when unknown).
    void timesChanged(qint64 timeMs, qint64 lengthMs);
    void seekableChanged(bool seekable);
    void volumeChanged(int volume);
    void mutedChanged(bool muted);
    void nowPlayingTextChanged(const QString &text);
    /// The tags of what plays were read, or what plays changed.
    void tagsChanged();
    void noteChanged(const QString &text);
    void soundNoteChanged(const QString &text);
    /// The user moved the position by a key or the slider (milliseconds).
    void seeked(qint64 positionMs);
    /// The user paused, moved or changed the sound: controls hidden at full screen show it.
    void controlsUsed();

private:
    class EngineSide;
    friend class EngineSide;

    void entryStarted();
    void entryEnded(int result);
    void askListed();
    void listedRead(quint64 item, const ItemEnd &end);
    void reportEnd(quint64 item, ItemEnd end, bool recheck);
    bool chooseSoundOutput();
    bool switchOutput(SoundOutput output);
    bool outputFailed();
    void soundOutputSet(bool opened);
    void openWaiting();
    void soundLost(bool noteNow);
    void retrySound();
    void soundServerAnswered(SoundServer answer);
    void setSoundNote(const QString &text);
    void noteNoSound();
    void applyAudio();
    void refreshNowPlaying(bool started);
    void readTagsOf(const QString &item);
    void setNowPlayingText(const QString &text);
    void itemOpened();
    void itemStopped();
    void releaseMemorySoon();
    void askVideoSize();
    void applyScale();

    MediaEnginePort &m_engine;
    const Options m_options;
    std::unique_ptr<EngineSide> m_side;

    DisplaySize m_displaySize = DisplaySize::Default;
    QSize m_viewSize;
    QSize m_videoSize;
    int m_videoOutputs = 0; // the engine's video outputs for the item that plays
    // A picture whose size was not known as its output came (an MPEG program stream) is
    // asked for again shortly, a bounded number of times, and then as the clock ticks: its
    // first frame stands on the screen until the item plays, at whatever scale it has then.
    static constexpr std::chrono::milliseconds kSizeAskInterval{15};
    static constexpr int kSizeAsks = 40;
    QTimer m_sizeWait;
    int m_sizeAsks = 0;
    int m_volume = kMaxVolume;
    bool m_muted = false;
    bool m_warmUpAsked = false;

    // Every item opened and every stop gets a new number; reports of an earlier one do
    // nothing, and a pause belongs to the item it was made in.
    quint64 m_item = 0;
    std::optional<quint64> m_pausedItem;
    std::optional<quint64> m_startedItem;
    qint64 m_lengthMs = 0;
    bool m_listedMany = false;
    // The item whose list the engine is reading, while the answer is on its way.
    std::optional<quint64> m_listAsked;

    // The last seek by steps, and when it was asked for.
    qint64 m_seekTarget = 0;
    QElapsedTimer m_seekAsked;

    QString m_playingName; // what started last, until it ends or is stopped
    QString m_playingFile; // its file name, and the playlist's where it is an item of one
    QString m_tagsOf;      // the item whose tags m_tags holds or are being read
    MediaTags m_tags;
    MediaTags m_toldTags; // as tagsChanged() last told them
    QString m_nowPlayingText;
    QString m_note;
    QString m_soundNote;
    bool m_noSoundNoted = false;
    // The item plays on the engine's own output with nothing heard, because no sound server
    // answered (or none was known yet): it starts over where it was heard once one answers.
    bool m_soundLost = false;
    // Our stream failed: the server went away, whatever it answered before.
    bool m_serverLost = false;
    int m_soundTries = 0; // asked since the loss
    bool m_gaveUpNoted = false;
    QTimer m_soundRetry;

    // The item opened while its output switches, opened in the engine once it has.
    struct WaitingOpen {
        MediaAddress item;
        SoundRoute route = SoundRoute::Engine;
        bool startNow = true;
        qint64 startAtMs = 0;
    };
    std::optional<WaitingOpen> m_waitingOpen;
    SoundOutput m_outputAsked = SoundOutput::None;
    QTimer m_outputWait;

    QTimer m_releaseMemory;
    // Declared last so that it goes first and never calls back into a half-destroyed player.
    std::unique_ptr<EntryPlayer> m_entry;
};
