#pragma once

#include <memory>

#include <QObject>
#include <QTimer>

#include "playback/media_probe_port.h"

struct libvlc_instance_t;
struct libvlc_media_t;
struct libvlc_media_player_t;

/// An engine instance kept only for reading media details; released with its last user.
using VlcProbeInstance = std::shared_ptr<libvlc_instance_t>;

/// A quiet engine instance of its own; throws PlatformError when libVLC cannot start.
VlcProbeInstance makeVlcProbeInstance();

/// Reads what the engine finds in one file, in the engine's own threads, and reports it on
/// the UI thread. What the engine may read, and for how long, is bounded whatever the file
/// holds: a file larger than kSmallFileBytes reaches the engine through read callbacks that
/// serve only its head and its tail, and the probe gives up at a deadline. Destroying the probe
/// abandons the reading; no report comes after that.
class VlcMediaProbe : public QObject, public MediaProbe {
public:
    /// After this long the probe gives up and reports the details as not available.
    static constexpr int kDeadlineMs = 5000;
    /// Bytes served from the start and from the end of a media file: enough for the headers
    /// and indexes of the listed types, and for the last timestamps of a stream.
    static constexpr qint64 kHeadBytes = 16 << 20;
    static constexpr qint64 kTailBytes = 4 << 20;
    /// Bytes served in all: demuxers probe the head in turn, each reading it again.
    static constexpr qint64 kReadBudget = 2 * (kHeadBytes + kTailBytes);
    /// Bytes served of a file that starts as text: the engine may take it for a playlist
    /// and spend an entry of about 1.5 KB on each line of a few bytes.
    static constexpr qint64 kTextBytes = 128 << 10;
    /// Files up to this size are read by the engine itself, whatever they hold; a larger
    /// playlist file (.asx, .wax, .ram) is not read at all, for the reason above.
    static constexpr qint64 kSmallFileBytes = 256 << 10;

    VlcMediaProbe(VlcProbeInstance instance, QObject *parent = nullptr);
    ~VlcMediaProbe() override;

    void start(const QString &path, Report report) override;

    /// Bytes of the file the engine has been given so far through the read callbacks (small
    /// files are read by the engine itself).
    qint64 bytesServed() const;

private:
    struct Source;

    static void onEngineEvent(const struct libvlc_event_t *event, void *self);
    void startParse(const QString &path);
    void startPlay(const QString &path);
    void collect();
    /// Fills in the size of MPEG-1/2 video tracks from the file's sequence header.
    void readMpegPictureSize(MediaDetails &details) const;
    void giveUp();
    void report(const MediaDetails &details);
    void stopEngine();

    VlcProbeInstance m_instance;
    Report m_report;
    QString m_path;
    std::unique_ptr<Source> m_source; // outlives every engine use: freed after the stop
    libvlc_media_t *m_media = nullptr;
    libvlc_media_player_t *m_player = nullptr;
    QTimer m_deadline;
    bool m_attached = false;
    bool m_reported = false;
};

/// The probes of the properties windows, all on one quiet engine instance made at the first
/// request and kept.
class VlcProbeEngine : public MediaProbePort {
public:
    std::unique_ptr<MediaProbe> makeProbe() override;

private:
    VlcProbeInstance m_instance;
    bool m_tried = false;
};
