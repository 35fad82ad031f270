#pragma once

#include <functional>

#include <QString>

/// The size the picture is shown at. The values are those the player component has always
/// used for them.
enum class DisplaySize {
    Default = 0,    ///< natural size, shown as "100%"
    Half = 1,       ///< "50%"
    Double = 2,     ///< "200%"
    FullScreen = 3, ///< "フルスクリーン"
};

/// True for the four sizes above; any other value is refused.
constexpr bool isDisplaySize(DisplaySize size)
{
    return static_cast<int>(size) >= 0 && static_cast<int>(size) <= 3;
}

/// The player area `MediaPlayer1`: the requests the program sends to the media engine.
/// All calls are made on the UI thread. A request the player cannot carry out throws
/// PlatformError. End of stream is reported by the player as a Qt signal, not here.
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
    /// Any value outside the four sizes throws.
    virtual void setDisplaySize(DisplaySize size) = 0;
    /// The display size in force: FullScreen exactly while full screen is in force.
    virtual DisplaySize displaySize() const = 0;
    /// The playlist has a file to play: a player may get its engine ready now, so that the
    /// first play does not wait for it. Never throws; nothing by default.
    virtual void warmUp() {}
    /// Where the player learns which file comes next: `next` names the file the playlist
    /// will hand over when the one loaded ends played (empty for none), asked at the time,
    /// so that a player may open it ahead. It only names; what plays next is still what
    /// setFileName() is given. Nothing by default.
    virtual void setUpcoming(std::function<QString()> next) { (void)next; }
};
