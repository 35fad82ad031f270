#pragma once

#include <memory>

#include <QObject>

#include "shell/file_properties.h"

struct libvlc_instance_t;
struct libvlc_media_t;

/// An engine instance kept only for reading media details; released with its last user.
using VlcProbeInstance = std::shared_ptr<libvlc_instance_t>;

/// A quiet engine instance of its own; throws PlatformError when libVLC cannot start.
VlcProbeInstance makeVlcProbeInstance();

/// Reads what the engine finds in one file, in the engine's own threads, and reports it on
/// the UI thread. Destroying the probe abandons the reading; no report comes after that.
class VlcMediaProbe : public QObject {
    Q_OBJECT
public:
    /// How long the engine may take before the file counts as unreadable.
    static constexpr int kParseTimeoutMs = 10000;

    VlcMediaProbe(VlcProbeInstance instance, QObject *parent = nullptr);
    ~VlcMediaProbe() override;

    /// Starts reading the file at path (a path as kept by the playlist); finished follows
    /// once, later. Throws PlatformError when the reading cannot start.
    void start(const QString &path);

signals:
    void finished(const MediaDetails &details);

private:
    static void onParsedChanged(const struct libvlc_event_t *event, void *self);
    void collect();

    VlcProbeInstance m_instance;
    libvlc_media_t *m_media = nullptr;
    bool m_reported = false;
};
