#pragma once

#include <functional>
#include <memory>

#include <QString>

#include <QList>

/// What the media engine found out about a file.
struct MediaDetails {
    struct AudioTrack {
        QString codec;
        int rate = 0; // samples per second; 0 when unknown
        int channels = 0;
    };
    struct VideoTrack {
        QString codec;
        int width = 0; // pixels; 0 when unknown
        int height = 0;
    };

    bool parsed = false; // false when the engine could not read the file
    bool gaveUp = false; // the file was too large or took too long to read: nothing is known
    qint64 durationMs = -1;
    QList<AudioTrack> audio;
    QList<VideoTrack> video;
    qint64 bitRate = 0;    // bits per second over all streams; 0 when unknown
    int playlistItems = 0; // entries of a playlist file (.asx, .wax, .ram); 0 otherwise
};

/// One reading of a media file's details by the media engine.
class MediaProbe {
public:
    using Report = std::function<void(const MediaDetails &)>;

    virtual ~MediaProbe() = default;

    /// Starts reading the file at path (a path as kept by the playlist) and returns at once;
    /// report is called once, later, on the UI thread, within a bounded time whatever the
    /// file holds. Destroying the probe abandons the reading: no report comes after that.
    /// Called once per probe, on the UI thread. Throws PlatformError when the reading
    /// cannot start.
    virtual void start(const QString &path, Report report) = 0;
};

/// The media engine as the properties window asks it about files.
class MediaProbePort {
public:
    virtual ~MediaProbePort() = default;

    /// A new probe, on the UI thread; null when the engine is not available (the engine
    /// is started at the first call, and not tried again once it has failed).
    virtual std::unique_ptr<MediaProbe> makeProbe() = 0;
};
