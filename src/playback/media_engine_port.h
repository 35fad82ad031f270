#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QSize>

#include "playback/media_address.h"

/// Where the engine sends an item's sound.
enum class SoundRoute {
    /// The engine's own output, which keeps sound and picture in step.
    Engine,
    /// Our one continuous stream, on which sound-only files join without a gap.
    Stream,
    /// Our one continuous stream, the file decoded by our own decoder, which trims the
    /// encoder's padding as the file says: its parts join sample for sample.
    Decoder,
};

/// The engine's own sound output.
enum class SoundOutput {
    /// The desktop's sound server.
    Server,
    /// The sound card itself, for a system without a sound server.
    Card,
    /// Nothing is heard; the media still plays.
    None,
};

/// How a switch of the engine's own output went, as setSoundOutput() returns it.
enum class OutputSwitch {
    /// The output is set.
    Done,
    /// It could not be opened, or no switch can be tried now.
    Failed,
    /// Under way: the answer comes through MediaEngineListener::onSoundOutput.
    Pending,
};

/// Whether the desktop's sound server can be reached.
enum class SoundServer {
    Answers,
    Absent,
    NotAnswering,
    /// Not asked yet, or the first answer is still on its way.
    Unknown,
};

/// What ended an item, as the engine saw it.
struct ItemEnd {
    /// The addresses the item listed (it was a playlist file), in order; at most as many as
    /// the engine was asked for through setListLimit().
    QList<QByteArray> listed;
    /// How many it listed in all, those beyond the limit included.
    int listedTotal = 0;
    /// Whether any sound was heard or any picture shown: an engine finds streams even in
    /// random bytes and then plays nothing.
    bool decoded = false;
};

/// The engine's raw counts for the item it holds, from which the player judges whether
/// anything of it was heard or seen.
struct EngineEvidence {
    /// The item's clock moved past its start.
    bool clockMoved = false;
    /// The item brought a picture stream.
    bool videoFound = false;
    /// Sound frames our stream was handed.
    quint64 streamFrames = 0;
    /// Sound buffers and pictures played or dropped by the engine's own outputs.
    qint64 playedBuffers = 0;
    qint64 lostBuffers = 0;
    qint64 shownPictures = 0;
    qint64 lostPictures = 0;
    /// The item's length as the engine told it; 0 when not known.
    qint64 lengthMs = 0;
    /// The item's sound went to our stream.
    bool streamRouted = false;
};

/// The engine's reports on the item opened last. Every call is made on the UI thread, and
/// none arrives for an item once stop() or open() returned.
class MediaEngineListener {
public:
    virtual ~MediaEngineListener() = default;
    virtual void onPlaying() = 0;
    virtual void onStreamFound(bool video) = 0;
    virtual void onVideoOutputs(int count) = 0;
    /// The item's picture is where its video output keeps it and has been drawn there since
    /// it was put there. The output draws its first picture before it knows where the picture
    /// goes, and moves it after. Told again each time the picture is placed anew.
    virtual void onPictureInPlace() = 0;
    virtual void onClockTicked(qint64 timeMs) = 0;
    virtual void onLengthKnown(qint64 lengthMs) = 0;
    virtual void onSeekableChanged(bool seekable) = 0;
    virtual void onEnded() = 0;
    virtual void onError() = 0;
    /// Our stream has failed (its sound server went away).
    virtual void onStreamLost() = 0;
    /// What the item listed, as readListed() asked with tag.
    virtual void onListed(quint64 tag, const ItemEnd &end) = 0;
    /// How the switch that setSoundOutput() left under way went: opened false when the output
    /// could not be opened. None comes once another switch, open() or stop() was asked for.
    virtual void onSoundOutput(bool opened) = 0;
    /// What the sound server answered when askSoundServer() asked it. Unlike the reports
    /// above it belongs to no item: it arrives whatever was opened or stopped since.
    virtual void onSoundServer(SoundServer answer) = 0;
};

/// What a media engine does: one item at a time, driven from the UI thread. It carries out
/// and reports; every decision (what to open, where the sound goes, what counts as played)
/// is the player's.
class MediaEnginePort {
public:
    virtual ~MediaEnginePort() = default;

    /// Where the engine's reports go; null for nowhere.
    virtual void setListener(MediaEngineListener *listener) = 0;

    /// Makes the engine ready if it is not yet. Throws PlatformError when it cannot start.
    virtual void prepare() = 0;
    /// Loads the item, its sound going where route says, and starts it unless startNow is
    /// false (then play() starts it). startAtMs > 0 starts that far in. False when the engine
    /// refused the item; no report follows then.
    virtual bool open(const MediaAddress &item, SoundRoute route, bool startNow,
                      qint64 startAtMs) = 0;
    /// Starts the item that open() loaded without starting. False when the engine refused.
    virtual bool play() = 0;
    /// Stops the engine and lets the item go, without waiting for the engine's threads (an
    /// input stuck in a read can hold them for good). What our stream holds plays on unless
    /// discardStream() was called first.
    virtual void stop() = 0;
    /// Whether the picture on the screen stays there through the stop() and open() that
    /// follow: the next item's first picture then takes its place as it is drawn, and one
    /// video joins the next without a black frame between. Let go (false), what no picture
    /// of the item that plays covers turns black at once. Held where no picture shows (after a
    /// sound-only item), the screen stays empty until the next picture is placed: nothing of
    /// a video started ahead is seen before it is let go.
    virtual void holdPicture(bool hold) = 0;
    /// Pauses the item, or plays it on.
    virtual void setPaused(bool paused) = 0;
    virtual bool canPause() const = 0;

    /// Opens `item` on a player of its own beside the one that plays, as far as its first
    /// picture, and holds it there, still, silent and out of sight, its sound going to the
    /// engine's own output as set for the item that plays: takeUpAhead() then plays it on at
    /// once, where open() would take the engine's whole start. One at a time: a second call
    /// lets the first go. Nothing of it is reported until it is taken up. False when it cannot
    /// be done now; the next open() is then as ever. Engines that cannot open ahead say false.
    virtual bool openAhead(const MediaAddress &item)
    {
        (void)item;
        return false;
    }
    /// The item opened ahead becomes the one that plays, and plays on; the item before must
    /// have been stopped (with its picture held, for the new one to take its place). Its
    /// reports so far then come, in order, as for an item just opened. False when none is
    /// opened ahead.
    virtual bool takeUpAhead() { return false; }
    /// Lets the item opened ahead go; nothing when there is none.
    virtual void dropAhead() {}

    /// Where the item plays and how long it is, in milliseconds; negative when unknown.
    virtual qint64 timeMs() const = 0;
    virtual qint64 lengthMs() const = 0;
    virtual bool isSeekable() const = 0;
    virtual void setTimeMs(qint64 timeMs) = 0;
    /// Moves to a share of the item's length (0 to 1).
    virtual void setPosition(double position) = 0;

    /// 0 to 100.
    virtual void setVolume(int volume, bool muted) = 0;
    /// The picture's scale: 1 natural size, 0 fitted to the window.
    virtual void setScale(double scale) = 0;
    /// The size of the item's picture in pixels; empty while it is not known (a stream may tell
    /// it only once its pictures are decoded, or as it starts to play).
    virtual QSize videoSize() const = 0;

    /// What the sound server answered when it was last asked; Unknown before the first
    /// answer. Never waits.
    virtual SoundServer soundServer() = 0;
    /// Asks the sound server whether it answers, away from the UI thread (a stopped server
    /// makes the asker wait); the answer comes through MediaEngineListener::onSoundServer.
    /// A call while one asking is under way adds nothing.
    virtual void askSoundServer() = 0;
    virtual bool hasSoundCard() const = 0;
    /// The engine's own output for the next item opened with SoundRoute::Engine. Never waits:
    /// opening an output can take as long as a sound server that took the connection and
    /// does not answer wants. Pending while it switches; the item is to be opened only once
    /// onSoundOutput() told how it went. A switch, open() or stop() asked for meanwhile
    /// leaves the one under way to itself (that player is not used again), and the next
    /// player starts with no output.
    virtual OutputSwitch setSoundOutput(SoundOutput output) = 0;

    /// At most this many listed addresses are read into ItemEnd::listed.
    virtual void setListLimit(int limit) = 0;
    /// Reads what the item opened last listed (a playlist file), decoded left false, away
    /// from the UI thread: a list holds up to thousands of addresses. The answer comes
    /// through MediaEngineListener::onListed with tag, possibly before this returns; like
    /// every report of the item, none comes once stop() or open() returned.
    virtual void readListed(quint64 tag) = 0;
    virtual EngineEvidence evidence() const = 0;

    /// Whether our stream can take sound now.
    virtual bool streamReady() const = 0;
    /// Whether our stream is connected and playing to the sound server now.
    virtual bool streamConnected() const = 0;
    /// How long until what our stream holds has been heard.
    virtual std::chrono::milliseconds streamPending() const = 0;
    /// Drops what our stream holds, and releases an end of file the engine waits on there.
    virtual void discardStream() = 0;
    /// After our stream failed, connects it again away from the UI thread, so that it takes
    /// sound again once connected; nothing in any other state.
    virtual void reconnectStream() = 0;
};
