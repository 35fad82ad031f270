#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "shell/file_properties.h"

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
