#pragma once

#include <chrono>
#include <deque>
#include <functional>

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include "playback/media_engine_port.h"
#include "playback/list_verdicts.h"
#include "playback/media_file_check.h"

/// The engine as one entry drives it: the part of MediaEnginePort that opens and stops items.
/// The Player stands behind it and adds what is its own to decide (the sound output).
class EntryEnginePort {
public:
    virtual ~EntryEnginePort() = default;

    /// Makes the engine ready if it is not yet. Throws PlatformError when it cannot start.
    virtual void prepare() = 0;
    /// As MediaEnginePort::open().
    virtual bool open(const MediaAddress &item, SoundRoute route, bool startNow,
                      qint64 startAtMs) = 0;
    virtual bool play() = 0;
    virtual void stop() = 0;
    /// As MediaEnginePort::holdPicture().
    virtual void holdPicture(bool hold) = 0;
    /// Pauses the item, or plays it on (MediaEnginePort::setPaused).
    virtual void setPaused(bool paused) = 0;
    /// As MediaEnginePort::openAhead(), takeUpAhead() and dropAhead().
    virtual bool openAhead(const MediaAddress &item) = 0;
    virtual bool takeUpAhead() = 0;
    virtual void dropAhead() = 0;
    virtual void setListLimit(int limit) = 0;
    virtual bool streamReady() const = 0;
    virtual std::chrono::milliseconds streamPending() const = 0;
    virtual void discardStream() = 0;
};

/// One entry of the playlist as the player plays it: the file, or for a playlist file its
/// items (and theirs) in order, as one entry with one end. Decides what each item is
/// allowed to open, where its sound goes, when it starts, how a failure is classed and when
/// a picture stays up between items; the engine behind EntryEnginePort only carries it out.
/// Lives on the UI thread.
class EntryPlayer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        /// Items one entry may open in all; a playlist that lists more ends as cannot play.
        /// As many as the playlist itself may hold.
        int maxItems = 10000;
        /// Playlists within playlists, at most this deep.
        int maxDepth = 8;
        /// After this many items in a row that could not be played, the entry gives up on
        /// the rest: a list of dead addresses must not hold the player for long.
        int maxFailedInRow = 20;
        /// How long a network item may take to start sending.
        std::chrono::milliseconds networkWait{15000};
        /// How long an item that started may go without its clock moving (a stream that
        /// sends nothing more, a file the engine is stuck in) before it is passed over.
        std::chrono::milliseconds stallWait{15000};
        /// Playlists refused or unreadable whose verdict is kept, so that endless play does
        /// not read them again on every lap while they are unchanged.
        int rememberedVerdicts = 256;
        /// How long before the end of a sound still heard from our stream a video after it
        /// starts: more than the engine takes from a start to the first picture on a busy
        /// machine (100 to 200 ms), so that the picture is ready, out of sight, as the sound
        /// ends. The video holds still at its first picture until then; what plays of it
        /// before that is bounded by this, should it bring no picture after all.
        std::chrono::milliseconds startAhead{200};
        /// How long before the end of a video the next entry's video is opened ahead and held
        /// at its first picture: more than the engine takes from an open to its first picture
        /// on a busy machine (250 to 600 ms), so that it takes the place of the one before the
        /// moment that one ends, instead of the engine's whole start standing still between.
        std::chrono::milliseconds openAhead{1500};
        /// How long a video started with no picture on the screen may keep the screen as it
        /// was (the logo) once its video output is out, waiting for the engine to tell that
        /// its picture is in place (onPictureInPlace). The engine draws its first picture
        /// where its output first puts it (in the corner, at the picture's own size) and again
        /// in its place only as the item starts to play, its reading ahead 300 to 600 ms
        /// later; this leaves that much again for a busy machine. An engine that never tells
        /// (an output drawing where nothing is placed) shows its picture after this.
        std::chrono::milliseconds placeWait{1500};
    };

    explicit EntryPlayer(EntryEnginePort &engine, QObject *parent = nullptr);
    EntryPlayer(EntryEnginePort &engine, const Limits &limits, QObject *parent = nullptr);

    /// Loads path as the entry and starts it; the empty text unloads.
    void setFileName(const QString &path);
    /// Starts the entry again after a stop or its end; nothing while it runs or with none.
    void play();
    /// Stops and goes back to the start; nothing when no file is set or it is stopped.
    void stop();
    /// Unloads the entry; nothing when no file is set.
    void close();

    QString fileName() const { return m_fileName; }
    /// The item that plays now (a local path, or an address); empty when none.
    QString nowPlaying() const { return m_current.text; }
    /// The cannot-play message of the entry; empty when none.
    QString message() const { return m_message; }
    /// Why the entry last ended unplayed; None after it played.
    MediaProblem problem() const { return m_problem; }
    bool hasPicture() const { return m_picture; }
    /// True from a start until the entry ends, fails or is stopped.
    bool isRunning() const { return m_state == State::Running; }
    /// Where the sound of the item that plays now goes.
    SoundRoute route() const { return m_route; }
    /// Names the file that comes after this entry when it ends played (MediaPlayerPort::
    /// setUpcoming); null for none.
    void setUpcoming(std::function<QString()> next) { m_upcoming = std::move(next); }

    // Engine events of the item opened last, on the UI thread.
    void onPlaying();
    void onStreamFound(bool video);
    void onVideoOutputs(int count);
    /// The item's picture is in the place it keeps and has been drawn there since.
    void onPictureInPlace();
    void onClockTicked(qint64 timeMs);
    void onLengthKnown(qint64 lengthMs);
    void onEnded(const ItemEnd &end);
    void onError();
    /// Our stream has failed: an item whose sound went there goes on through the engine's
    /// own output from where it was.
    void onStreamLost();
    /// The player paused the item or played it on: a pause is no stall.
    void onPaused(bool paused);
    /// The item that plays starts again where it was heard, its sound going where the
    /// engine now sends it (the sound server came back); it is not announced a second
    /// time. Nothing unless an item runs.
    void restartItem();

signals:
    /// The entry ended: 0 after something of it played, 1 when it could not be played.
    void endOfStream(int result);
    /// The entry, or the next item of its playlist, began playing with a stream found in it.
    void started();
    void pictureChanged(bool hasPicture);
    void messageChanged(const QString &text);

private:
    enum class State {
        Empty,       // no file
        Running,     // started: opening or playing, until the end of the whole entry
        Stopped,     // stopped, ended or failed: play starts it again
        FailPending, // failed before reaching the engine; the report is on its way
    };
    // What one playlist listed, as it listed it, and how far it has been played: each address
    // is judged only once it comes up, since a list names up to thousands and the items
    // played meanwhile may end the entry before most are reached.
    struct Pending {
        QList<QByteArray> addresses;
        qsizetype next = 0;
        MediaAddress listedBy; // the playlist, whose origin its addresses take on
        int depth = 0;
    };

    void startEntry();
    bool openItem(const MediaAddress &item, qint64 startAtMs = 0);
    bool openNextItem();
    void reopenCurrent();
    SoundRoute routeFor(const MediaAddress &item) const;
    static bool mayBringPicture(const MediaAddress &item);
    void queueListed(const ItemEnd &end);
    /// An item could not be played for problem; false once too many in a row failed.
    bool itemFailed(MediaProblem problem);
    void itemFinished(MediaProblem failure, const ItemEnd &end);
    void rememberVerdict(MediaProblem failure, const ItemEnd &end);
    void entryFinished();
    void failLater(MediaProblem problem);
    void reportFailure(MediaProblem problem);
    void stopEngine(bool keepPicture = false, bool keepAhead = false);
    void considerOpeningAhead();
    void dropAhead();
    void announceStart();
    void endHeldPicture(bool pictureNow);
    void setPicture(bool on);
    void setMessage(const QString &text);
    static QString keyOf(const MediaAddress &item);

    EntryEnginePort &m_engine;
    const Limits m_limits;
    ListVerdicts m_verdicts;

    State m_state = State::Empty;
    QString m_fileName;
    QString m_message;
    bool m_picture = false;
    // A picture of the previous item stays up until the new one shows whether it has video,
    // so that neither the logo nor black flashes between two videos: the engine keeps it on
    // the screen meanwhile (holdPicture) and the area goes on saying there is a picture.
    bool m_pictureHeldOver = false;
    SoundRoute m_route = SoundRoute::Engine;

    // Every open and stop gets a new number; a timer or report of an earlier one does nothing.
    quint64 m_token = 0;
    QTimer m_tailWait;   // a delayed start behind a tail still sounding in our stream
    QTimer m_tailEnd;    // the end of that tail, for a video started ahead of it
    QTimer m_answerWait; // a network item that does not start sending
    QTimer m_stallWait;  // an item that started and stands still
    QTimer m_placeWait;  // a picture started over none, not yet told in place
    bool m_paused = false;
    // What comes after this entry, and the key (keyOf) of what was opened ahead of it; empty
    // while nothing is.
    std::function<QString()> m_upcoming;
    QString m_aheadKey;

    // Per entry.
    std::deque<Pending> m_pending; // the innermost list first
    QSet<QString> m_seen;          // addresses opened, or passed over as they came up
    int m_opened = 0;
    int m_listed = 0;    // addresses listed by the entry's playlists, nested ones included
    int m_failedRun = 0; // items in a row that could not be played
    bool m_anyItemPlayed = false;
    bool m_wasPlaylist = false;
    bool m_tooMany = false;
    MediaProblem m_lastProblem = MediaProblem::None;
    MediaProblem m_problem = MediaProblem::None; // of the last end

    // Per item.
    MediaAddress m_current;
    // What the item was when first opened (ListVerdicts::identityOf): set by whoever opens a
    // new item, kept over a reopen of the same one.
    QString m_currentIdentity;
    int m_depth = 0;
    int m_streams = 0;
    int m_videoStreams = 0;
    bool m_playingSeen = false;
    bool m_startAnnounced = false;
    bool m_endedNaturally = false;
    // The item, started ahead of a tail, has its video output: its picture comes up as the
    // tail ends, and until then the item is paused at it (held still), its sound not begun.
    bool m_pictureWaiting = false;
    bool m_heldStill = false;
    // The item was opened with no picture on the screen: the screen stays as it was (the logo)
    // until the engine tells that the item's picture is in place, or placeWait after its
    // video output came. Shown at once, the output's first picture would be seen where it
    // is first drawn, in the corner, and then move.
    bool m_pictureUnplaced = false;
    // The item, played through our stream, brought a picture or lost the stream: it plays
    // through the engine's own output instead.
    bool m_streamRefused = false;
    qint64 m_timeMs = 0;
    qint64 m_lengthMs = 0;
    bool m_aheadTried = false; // what comes next was looked at for opening ahead
};
