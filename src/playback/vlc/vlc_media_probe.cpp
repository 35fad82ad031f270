#include "playback/vlc/vlc_media_probe.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vlc/vlc.h>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "playback/media_types.h"
#include "playback/mpeg_video_header.h"
#include "playback/vlc/vlc_handles.h"

namespace {
// Once playing, the demuxers that find their streams only in the packets (MPEG program
// streams) have done so within a few packets.
constexpr int kSettleMs = 200;
constexpr qint64 kSniffBytes = 4096;
constexpr libvlc_event_type_t kPlayerEvents[] = {
    libvlc_MediaPlayerPlaying, libvlc_MediaPlayerEndReached, libvlc_MediaPlayerEncounteredError};

// Text in the first bytes: no NUL and no control byte but the usual white space. Media
// containers and compressed streams show binary within a few kilobytes.
bool looksLikeText(const unsigned char *bytes, qint64 count)
{
    for (qint64 i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v')
            return false;
    }
    return count > 0;
}
bool hasTracks(libvlc_media_t *media)
{
    libvlc_media_track_t **tracks = nullptr;
    const unsigned count = libvlc_media_tracks_get(media, &tracks);
    if (tracks)
        libvlc_media_tracks_release(tracks, count);
    return count > 0;
}

bool hasSubitems(libvlc_media_t *media)
{
    libvlc_media_list_t *items = libvlc_media_subitems(media);
    if (!items)
        return false;
    libvlc_media_list_lock(items);
    const bool any = libvlc_media_list_count(items) > 0;
    libvlc_media_list_unlock(items);
    libvlc_media_list_release(items);
    return any;
}
} // namespace

// The file as the engine sees it through the read callbacks, on the engine's threads.
struct VlcMediaProbe::Source {
    int fd = -1;
    qint64 size = 0;
    qint64 head = 0; // bytes [0, head) are served
    qint64 tail = 0; // bytes [size - tail, size) are served
    qint64 position = 0;
    std::atomic<qint64> served{0};
    std::atomic<bool> stopped{false}; // every read fails from then on

    ~Source()
    {
        if (fd >= 0)
            ::close(fd);
    }

    static int open(void *opaque, void **data, uint64_t *size)
    {
        auto *s = static_cast<Source *>(opaque);
        *data = s;
        // The real size, so that a length the engine works out from the size comes out right.
        *size = static_cast<uint64_t>(s->size);
        s->position = 0;
        unsigned char start[kSniffBytes];
        const ssize_t got = ::pread(s->fd, start, sizeof start, 0);
        if (got > 0 && looksLikeText(start, got)) {
            s->head = std::min(s->head, kTextBytes);
            s->tail = 0;
        }
        return 0;
    }

    static ssize_t read(void *data, unsigned char *buffer, size_t length)
    {
        auto *s = static_cast<Source *>(data);
        if (s->stopped.load())
            return -1;
        qint64 end = 0;
        if (s->position < s->head)
            end = s->head;
        else if (s->position >= s->size - s->tail)
            end = s->size;
        // Outside both windows, and once the budget is spent, the file ends for the engine.
        const qint64 count = std::min(
            {end - s->position, static_cast<qint64>(length), kReadBudget - s->served.load()});
        if (count <= 0)
            return 0;
        const ssize_t got = ::pread(s->fd, buffer, static_cast<size_t>(count), s->position);
        if (got > 0) {
            s->position += got;
            s->served += got;
        }
        return got;
    }

    static int seek(void *data, uint64_t offset)
    {
        static_cast<Source *>(data)->position = static_cast<qint64>(offset);
        return 0;
    }

    // The descriptor stays open until the probe is done with the engine.
    static void close(void *) {}
};

VlcProbeInstance makeVlcProbeInstance()
{
    // Kept for the life of the process like the player's: the engine must not unload its
    // plugins while the player may still need them.
    VlcProbeInstance instance = sharedVlcInstance({QByteArrayLiteral("--quiet")});
    if (!instance)
        throw PlatformError(QStringLiteral("libVLC could not be started"));
    return instance;
}

VlcMediaProbe::VlcMediaProbe(VlcProbeInstance instance, QObject *parent)
    : QObject(parent), m_instance(std::move(instance))
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kDeadlineMs);
    connect(&m_deadline, &QTimer::timeout, this, &VlcMediaProbe::giveUp);
}

VlcMediaProbe::~VlcMediaProbe()
{
    stopEngine();
    if (m_player)
        libvlc_media_player_release(m_player);
    if (m_media)
        libvlc_media_release(m_media);
    // m_source goes last: the engine has closed it by now.
}

void VlcMediaProbe::stopEngine()
{
    // Detaching waits for a callback in progress, so none can reach this object after it;
    // the failing reads then end the engine's work at once, and the stop waits for that.
    const bool attached = m_attached;
    m_attached = false;
    if (m_player) {
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
        for (libvlc_event_type_t type : kPlayerEvents) {
            if (attached)
                libvlc_event_detach(events, type, &VlcMediaProbe::onEngineEvent, this);
        }
        if (m_source)
            m_source->stopped = true;
        libvlc_media_player_stop(m_player);
    } else if (m_media) {
        if (attached)
            libvlc_event_detach(libvlc_media_event_manager(m_media), libvlc_MediaParsedChanged,
                                &VlcMediaProbe::onEngineEvent, this);
        libvlc_media_parse_stop(m_media);
    }
}

void VlcMediaProbe::start(const QString &path, Report done)
{
    if (m_media || m_reported || m_report)
        throw PlatformError(QStringLiteral("media probe already started"));
    m_report = std::move(done);
    m_path = path;
    struct stat info {};
    if (::stat(localPathBytes(path).constData(), &info) != 0)
        throw PlatformError(QStringLiteral("cannot read %1").arg(displayPath(path)));
    if (info.st_size <= kSmallFileBytes) {
        startParse(path);
    } else if (isPlaylistFile(path)) {
        MediaDetails details;
        details.gaveUp = true;
        QMetaObject::invokeMethod(
            this, [this, details] { report(details); }, Qt::QueuedConnection);
        return;
    } else {
        startPlay(path);
    }
    m_deadline.start();
}

// A small file is read by the engine itself, as it is: whatever it holds costs little. A
// playlist names other files relative to its own folder, which only the engine's own file
// access knows, and a MIDI file's length is found only this way.
void VlcMediaProbe::startParse(const QString &path)
{
    m_media = libvlc_media_new_path(m_instance.get(), localPathBytes(path).constData());
    if (!m_media)
        throw PlatformError(QStringLiteral("libVLC cannot open %1").arg(displayPath(path)));
    libvlc_event_attach(libvlc_media_event_manager(m_media), libvlc_MediaParsedChanged,
                        &VlcMediaProbe::onEngineEvent, this);
    m_attached = true;
    if (libvlc_media_parse_with_options(m_media, libvlc_media_parse_local, kDeadlineMs) != 0)
        throw PlatformError(QStringLiteral("libVLC cannot read %1").arg(displayPath(path)));
}

// The engine's preparser cannot read through callbacks (it skips such media), so the file
// is opened with sound and picture off and stopped once its streams are known.
void VlcMediaProbe::startPlay(const QString &path)
{
    auto source = std::make_unique<Source>();
    source->fd = ::open(localPathBytes(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (source->fd < 0 || ::fstat(source->fd, &info) != 0)
        throw PlatformError(QStringLiteral("cannot read %1").arg(displayPath(path)));
    source->size = info.st_size;
    source->head = std::min<qint64>(kHeadBytes, source->size);
    source->tail = std::min<qint64>(kTailBytes, source->size - source->head);
    m_source = std::move(source);

    m_media = libvlc_media_new_callbacks(m_instance.get(), &Source::open, &Source::read,
                                         &Source::seek, &Source::close, m_source.get());
    if (!m_media)
        throw PlatformError(QStringLiteral("libVLC cannot open %1").arg(displayPath(path)));
    for (const char *option : {":no-audio", ":no-video", ":no-spu"})
        libvlc_media_add_option(m_media, option);
    m_player = libvlc_media_player_new_from_media(m_media);
    if (!m_player)
        throw PlatformError(QStringLiteral("libVLC cannot open %1").arg(displayPath(path)));
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_attach(events, type, &VlcMediaProbe::onEngineEvent, this);
    m_attached = true;
    if (libvlc_media_player_play(m_player) != 0)
        throw PlatformError(QStringLiteral("libVLC cannot read %1").arg(displayPath(path)));
}

qint64 VlcMediaProbe::bytesServed() const
{
    return m_source ? m_source->served.load() : 0;
}

void VlcMediaProbe::onEngineEvent(const libvlc_event_t *event, void *self)
{
    // An engine thread: hand over to the UI thread and return at once.
    auto *probe = static_cast<VlcMediaProbe *>(self);
    if (event->type == libvlc_MediaPlayerPlaying) {
        QMetaObject::invokeMethod(
            probe, [probe] { QTimer::singleShot(kSettleMs, probe, &VlcMediaProbe::collect); },
            Qt::QueuedConnection);
    } else if (event->type == libvlc_MediaParsedChanged) {
        // Left behind once the file is played instead: only the player's events count then.
        QMetaObject::invokeMethod(
            probe,
            [probe] {
                if (!probe->m_player)
                    probe->collect();
            },
            Qt::QueuedConnection);
    } else {
        QMetaObject::invokeMethod(
            probe, [probe] { probe->collect(); }, Qt::QueuedConnection);
    }
}

void VlcMediaProbe::giveUp()
{
    if (m_reported)
        return;
    stopEngine();
    MediaDetails details;
    details.gaveUp = true;
    report(details);
}

void VlcMediaProbe::collect()
{
    if (m_reported || !m_media)
        return;
    MediaDetails details;
    if (m_player) {
        stopEngine();
        details.parsed = true;
    } else {
        const libvlc_media_parsed_status_t status = libvlc_media_get_parsed_status(m_media);
        if (status == 0)
            return;
        if (status == libvlc_media_parsed_status_done && !isPlaylistFile(m_path) &&
            !hasTracks(m_media) && !hasSubitems(m_media)) {
            // The parser found no stream where a demuxer finds them only in the packets (an
            // MPEG program stream): such a file is played to find them, as a large one is.
            stopEngine();
            libvlc_media_release(m_media);
            m_media = nullptr;
            try {
                startPlay(m_path);
            } catch (const PlatformError &) {
                report(details);
            }
            return;
        }
        details.parsed = status == libvlc_media_parsed_status_done;
        details.gaveUp = status == libvlc_media_parsed_status_timeout;
    }
    if (details.parsed) {
        const libvlc_time_t duration = libvlc_media_get_duration(m_media);
        details.durationMs = duration > 0 ? duration : -1;
        libvlc_media_track_t **tracks = nullptr;
        const unsigned count = libvlc_media_tracks_get(m_media, &tracks);
        for (unsigned i = 0; i < count; ++i) {
            const libvlc_media_track_t *t = tracks[i];
            const QString codec =
                QString::fromUtf8(libvlc_media_get_codec_description(t->i_type, t->i_codec));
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
        readMpegPictureSize(details);
        if (libvlc_media_list_t *items = libvlc_media_subitems(m_media)) {
            libvlc_media_list_lock(items);
            details.playlistItems = libvlc_media_list_count(items);
            libvlc_media_list_unlock(items);
            libvlc_media_list_release(items);
        }
        // A file with no stream and no playlist entry is nothing the engine can play.
        details.parsed = count > 0 || details.playlistItems > 0;
    }
    report(details);
}

void VlcMediaProbe::readMpegPictureSize(MediaDetails &details) const
{
    // libVLC's track list names MPEG-1 and MPEG-2 video alike; its size stays 0x0 until a
    // picture has been decoded, and the probe decodes none.
    const bool unsized =
        std::any_of(details.video.cbegin(), details.video.cend(), [](const auto &v) {
            return v.width == 0 && v.codec.contains(QLatin1StringView("MPEG-1/2"));
        });
    if (!unsized)
        return;
    // The file is regular: start() has looked at it, and reading its start costs a moment.
    const QSize size = mpegVideoPictureSizeOfFile(localPathBytes(m_path));
    if (size.isEmpty())
        return;
    for (MediaDetails::VideoTrack &video : details.video) {
        if (video.width == 0 && video.codec.contains(QLatin1StringView("MPEG-1/2"))) {
            video.width = size.width();
            video.height = size.height();
        }
    }
}

void VlcMediaProbe::report(const MediaDetails &details)
{
    if (m_reported)
        return;
    m_reported = true;
    m_deadline.stop();
    if (m_report)
        m_report(details);
}

std::unique_ptr<MediaProbe> VlcProbeEngine::makeProbe()
{
    if (!m_tried) {
        m_tried = true;
        try {
            m_instance = makeVlcProbeInstance();
        } catch (const PlatformError &e) {
            // The windows still show what the file system knows.
            std::fprintf(stderr, "korvel: %s\n", e.what());
        }
    }
    if (!m_instance)
        return nullptr;
    return std::make_unique<VlcMediaProbe>(m_instance);
}
