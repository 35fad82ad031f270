#pragma once

#include <QString>

/// The player area `MediaPlayer1`: the requests the program sends to the media engine.
/// All calls are made on the UI thread. A request the player cannot carry out throws
/// PlatformError. End of stream is reported by the widget as a Qt signal, not here.
class MediaPlayerPort {
public:
    virtual ~MediaPlayerPort() = default;

    /// Loads the file at path as the current media and starts it; the empty text unloads.
    virtual void setFileName(const QString &path) = 0;
    /// Starts the current media, or plays it on from a pause; nothing when no file is set or
    /// it is already playing.
    virtual void play() = 0;
    /// Stops and goes back to the start; nothing when no file is set.
    virtual void stop() = 0;
    /// Unloads the current media; nothing when no file is set.
    virtual void close() = 0;
    /// 0 natural size, 1 half, 2 double, 3 full screen; any other value throws.
    virtual void setDisplaySize(int size) = 0;
    /// The display size in force: 3 exactly while full screen is in force.
    virtual int displaySize() const = 0;
};
