#pragma once

#include <chrono>

#include <QString>
#include <QStringList>

#include "playback/media_address.h"

/// Where the engine sends an item's sound.
enum class SoundRoute {
    /// The engine's own output, which keeps sound and picture in step.
    Engine,
    /// Our one continuous stream, on which sound-only files join without a gap.
    Stream,
};

/// What ended an item, as the engine saw it. Filled in by the engine when it reports the end.
struct ItemEnd {
    /// The addresses the item listed (it was a playlist file), in order; at most as many as
    /// EntryPlayer asked for through listLimit().
    QList<QByteArray> listed;
    /// How many it listed in all, those beyond the limit included.
    int listedTotal = 0;
    /// Whether any sound was heard or any picture shown: an engine finds streams even in
    /// random bytes and then plays nothing.
    bool decoded = false;
};

/// The media engine as EntryPlayer drives it: one item at a time. Every call is made on the
/// UI thread. Events come back through EntryPlayer's on...() members, on the UI thread, and
/// only for the item opened last: none arrive for an item once stop() or open() returned.
class MediaEnginePort {
public:
    virtual ~MediaEnginePort() = default;

    /// Makes the engine ready if it is not yet. Throws PlatformError when it cannot start.
    virtual void prepare() = 0;
    /// Loads the item, its sound going where route says, and starts it unless startNow is
    /// false (then play() starts it). startAtMs > 0 starts that far in. False when the engine
    /// refused the item; no event follows then.
    virtual bool open(const MediaAddress &item, SoundRoute route, bool startNow,
                      qint64 startAtMs) = 0;
    /// Starts the item that open() loaded without starting. False when the engine refused.
    virtual bool play() = 0;
    /// Stops the engine and lets the item go. What our stream holds plays on unless
    /// discardStream() was called first.
    virtual void stop() = 0;
    /// At most this many listed addresses are read into ItemEnd::listed.
    virtual void setListLimit(int limit) = 0;

    /// Whether our stream can take sound now.
    virtual bool streamReady() const = 0;
    /// How long until what our stream holds has been heard.
    virtual std::chrono::milliseconds streamPending() const = 0;
    /// Drops what our stream holds, and releases an end of file the engine waits on there.
    virtual void discardStream() = 0;
};
