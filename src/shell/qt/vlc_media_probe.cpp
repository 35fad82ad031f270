/*
 * Reads a media file's duration, tracks and playlist entries through libVLC, and reports them once
 * on the Qt UI thread. start creates the media, attaches onParsedChanged and begins a local parse.
 * libVLC calls onParsedChanged on its own thread, which queues collect onto the probe's thread.
 * collect reads the parsed status, builds MediaDetails and emits finished at most once, guarded by
 * m_reported. The destructor detaches the callback before it stops and releases the media that
 * start created.
 */
#include "shell/qt/vlc_media_probe.h"

#include <vlc/vlc.h>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "playback/vlc/vlc_handles.h"

VlcProbeInstance makeVlcProbeInstance()
{
    // Kept for the life of the process like the player's: the engine must not unload its
    // plugins while the player may still need them.
    VlcProbeInstance instance = sharedVlcInstance({QByteArrayLiteral("--quiet")});
    // A null instance means libVLC did not start; callers get the failure as a PlatformError
    // instead of a null handle.
    if (!instance)
        throw PlatformError(QStringLiteral("libVLC could not be started"));
    return instance;
}

VlcMediaProbe::VlcMediaProbe(VlcProbeInstance instance, QObject *parent)
    : QObject(parent), m_instance(std::move(instance))
{}

VlcMediaProbe::~VlcMediaProbe()
{
    // There is nothing to undo when start was never called or when libvlc_media_new_path returned
    // null.
    if (!m_media)
        return;
    // Detaching waits for a callback in progress, so none can reach this object after it.
    libvlc_event_detach(libvlc_media_event_manager(m_media), libvlc_MediaParsedChanged,
                        &VlcMediaProbe::onParsedChanged, this);
    // The parse is stopped only after detaching, and then the reference made in start is released.
    // This also runs when start threw after creating the media.
    libvlc_media_parse_stop(m_media);
    libvlc_media_release(m_media);
}

void VlcMediaProbe::start(const QString &path)
{
    // One probe reads one file. A second call throws, even after a failed first start, because
    // m_media stays set until destruction.
    if (m_media)
        throw PlatformError(QStringLiteral("media probe already started"));
    m_media = libvlc_media_new_path(m_instance.get(), localPathBytes(path).constData());
    if (!m_media)
        throw PlatformError(QStringLiteral("libVLC cannot open %1").arg(displayPath(path)));
    // The callback is attached before parsing begins, so a parsed-changed event cannot come before
    // anyone listens for it.
    libvlc_event_attach(libvlc_media_event_manager(m_media), libvlc_MediaParsedChanged,
                        &VlcMediaProbe::onParsedChanged, this);
    if (libvlc_media_parse_with_options(m_media, libvlc_media_parse_local, kParseTimeoutMs) != 0)
        throw PlatformError(QStringLiteral("libVLC cannot read %1").arg(displayPath(path)));
}

void VlcMediaProbe::onParsedChanged(const libvlc_event_t *, void *self)
{
    // An engine thread: hand over to the UI thread and return at once.
    auto *probe = static_cast<VlcMediaProbe *>(self);
    // The probe is the context object of the queued call, so Qt drops the call if the probe is
    // destroyed before the UI thread runs it.
    QMetaObject::invokeMethod(
        probe, [probe] { probe->collect(); }, Qt::QueuedConnection);
}

void VlcMediaProbe::collect()
{
    // More than one notification may arrive; m_reported makes finished fire only once.
    if (m_reported || !m_media)
        return;
    const libvlc_media_parsed_status_t status = libvlc_media_get_parsed_status(m_media);
    // A zero status leaves m_reported unset, so a later notification can still report.
    if (status == 0)
        return;
    m_reported = true;

    MediaDetails details;
    details.parsed = status == libvlc_media_parsed_status_done;
    if (details.parsed) {
        const libvlc_time_t duration = libvlc_media_get_duration(m_media);
        // A duration of zero or below becomes -1. For example, 0 gives -1 and 215000 stays 215000.
        details.durationMs = duration > 0 ? duration : -1;
        libvlc_media_track_t **tracks = nullptr;
        const unsigned count = libvlc_media_tracks_get(m_media, &tracks);
        for (unsigned i = 0; i < count; ++i) {
            const libvlc_media_track_t *t = tracks[i];
            const QString codec =
                QString::fromUtf8(libvlc_media_get_codec_description(t->i_type, t->i_codec));
            // The bit rates of every track are added up, including tracks that are neither audio
            // nor video.
            details.bitRate += t->i_bitrate;
            if (t->i_type == libvlc_track_audio) {
                details.audio.append({codec, static_cast<int>(t->audio->i_rate),
                                      static_cast<int>(t->audio->i_channels)});
            } else if (t->i_type == libvlc_track_video) {
                details.video.append({codec, static_cast<int>(t->video->i_width),
                                      static_cast<int>(t->video->i_height)});
            }
        }
        if (tracks)
            libvlc_media_tracks_release(tracks, count);
        if (libvlc_media_list_t *items = libvlc_media_subitems(m_media)) {
            libvlc_media_list_lock(items);
            details.playlistItems = libvlc_media_list_count(items);
            libvlc_media_list_unlock(items);
            libvlc_media_list_release(items);
        }
        // A file with no stream and no playlist entry is nothing the engine can play.
        details.parsed = count > 0 || details.playlistItems > 0;
    }
    emit finished(details);
}
