#include "playback/vlc/vlc_engine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "platform/version.h"
#include "playback/pulse/pulse_pcm_output.h"
#include "playback/qt/http_reader.h"
#include "playback/vlc/engine_log.h"
#include "playback/vlc/vlc_engine_options.h"
#include "playback/vlc/vlc_engine_warmup.h"

namespace {

// The engine events that are reported.
constexpr libvlc_event_type_t kPlayerEvents[] = {
    libvlc_MediaPlayerPlaying,
    libvlc_MediaPlayerEndReached,
    libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerVout,
    libvlc_MediaPlayerTimeChanged,
    libvlc_MediaPlayerLengthChanged,
    libvlc_MediaPlayerSeekableChanged,
};

std::mutex instancesLock;

// What the engine calls an item it reads through callbacks, with the root path after it.
constexpr const char *kReaderAddress = "imem:///";

// How much of a sound-only file is left to hear when the engine reports its end: the next
// file has that long to start (the engine takes 5 to 30 ms, a MIDI synthesiser more) and
// joins on without a gap.
constexpr std::chrono::milliseconds kGaplessLead{250};

// How often our own decoder's clock is told: as often as the engine tells its own.
constexpr std::chrono::milliseconds kDecoderClockTick{250};

// A sound server answers within milliseconds; one that has not by then is taken as stopped.
constexpr std::chrono::milliseconds kServerProbe{300};

const char *outputName(SoundOutput output)
{
    switch (output) {
    case SoundOutput::Server:
        return "pulse";
    case SoundOutput::Card:
        return "alsa";
    case SoundOutput::None:
        break;
    }
    return "adummy";
}

} // namespace

// An http or https item as the engine reads it: through our own reader, on the engine's
// thread, so that the engine never sees an address it could follow elsewhere (a redirect
// to a file, a device or a listening socket). Every call returns within the reader's wait,
// and at once after abort().
struct NetworkSource {
    QUrl url;
    HttpReader::Limits limits;
    std::mutex lock;
    std::unique_ptr<HttpReader> reader;
    bool aborted = false;

    void abort()
    {
        std::lock_guard guard(lock);
        aborted = true;
        if (reader)
            reader->abort();
    }

    static int open(void *opaque, void **data, uint64_t *size)
    {
        auto *self = static_cast<NetworkSource *>(opaque);
        *data = self;
        HttpReader *reader = nullptr;
        {
            std::lock_guard guard(self->lock);
            if (self->aborted)
                return -1;
            self->reader = std::make_unique<HttpReader>(self->url, self->limits);
            reader = self->reader.get();
        }
        reader->start();
        if (!reader->waitForAnswer() || isManifest(*reader)) {
            std::lock_guard guard(self->lock);
            self->reader.reset();
            return -1;
        }
        *size = reader->size().value_or(UINT64_MAX);
        return 0;
    }
    // A manifest of adaptive streaming would have the engine fetch what it lists itself.
    static bool isManifest(HttpReader &reader)
    {
        const QByteArray start = reader.peek(kTextStartBytes);
        return textStart(start) && isStreamingManifest(reader.peek(kManifestHeadBytes));
    }
    static ssize_t read(void *data, unsigned char *buffer, size_t length)
    {
        // The reader is made and let go on this same thread (open, close).
        HttpReader *reader = static_cast<NetworkSource *>(data)->reader.get();
        return reader ? static_cast<ssize_t>(reader->read(buffer, length)) : -1;
    }
    static int seek(void *data, uint64_t offset)
    {
        HttpReader *reader = static_cast<NetworkSource *>(data)->reader.get();
        return reader && reader->seek(offset) ? 0 : -1;
    }
    static void close(void *data)
    {
        auto *self = static_cast<NetworkSource *>(data);
        std::unique_ptr<HttpReader> gone;
        {
            std::lock_guard guard(self->lock);
            gone = std::move(self->reader);
        }
    }
};

VlcSharedInstance sharedVlcInstance(const std::vector<QByteArray> &options)
{
    // Held for the life of the process, one per set of options.
    static std::map<std::vector<QByteArray>, VlcSharedInstance> instances;
    std::lock_guard<std::mutex> lock(instancesLock);
    VlcSharedInstance &slot = instances[options];
    if (!slot) {
        quietEngineLibraries();
        std::vector<const char *> argv;
        for (const QByteArray &a : options)
            argv.push_back(a.constData());
        libvlc_instance_t *made = libvlc_new(static_cast<int>(argv.size()), argv.data());
        if (!made)
            return nullptr;
        const QByteArray agent = QByteArray("Korvel/") + korvelVersion();
        libvlc_set_user_agent(made, "Korvel", agent.constData());
        // The desktop's mixer names the engine's own sound output by these.
        libvlc_set_app_id(made, kKorvelAppId, korvelVersion(), kKorvelAppId);
        routeEngineLog(made);
        slot = VlcSharedInstance(made, VlcInstanceRelease());
    }
    return slot;
}

VlcEngine::VlcEngine(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    m_decoderClock.setInterval(kDecoderClockTick);
    connect(&m_decoderClock, &QTimer::timeout, this, [this] {
        if (m_decoder)
            handleEvent({m_generation.load(), libvlc_MediaPlayerTimeChanged, m_decoder->heardMs()});
    });
}

VlcEngine::~VlcEngine()
{
    shutDown();
}

void VlcEngine::shutDown()
{
    m_shutDown = true;
    stopDecoder();
    if (!m_player)
        return;
    // Detach first: once detach returns no callback of ours runs any more.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_detach(events, type, &VlcEngine::onEngineEvent, this);
    // An end of file the engine waits on in our stream would hold up its stop.
    if (m_gapless)
        m_gapless->discard();
    abortNetwork();
    libvlc_media_player_stop(m_player.get());
    ++m_generation;
    m_current.reset();
    m_player.reset();
    m_source.reset();
}

void VlcEngine::prepare()
{
    // A stream that failed is tried again at each new entry: a sound server that came back
    // brings gapless play back with it.
    if (m_gapless && m_gapless->state() == GaplessAudio::State::Failed)
        m_gapless->reconnect();
    if (m_player)
        return;
    if (m_shutDown)
        throw PlatformError(QStringLiteral("the media engine has been shut down"));
    const quintptr window = m_options.videoWindow ? m_options.videoWindow() : 0;
    const bool videoOutput = !m_options.headless && window != 0;
    // The engine's own sound output is chosen per item (setSoundOutput), never at start.
    const std::vector<QByteArray> args = vlcEngineOptions(m_options.headless, videoOutput);
    m_noHardwareDecoding =
        std::find(args.begin(), args.end(), QByteArray("--avcodec-hw=none")) != args.end();
    m_instance =
        m_options.engineInstance ? m_options.engineInstance(args) : sharedVlcInstance(args);
    if (!m_instance)
        throw PlatformError(QStringLiteral("the media engine (libVLC) could not start"));
    // Only behind a real window, as the engine is made ahead only there.
    if (videoOutput)
        warmUpVlcEngine(m_instance, this);
    VlcPlayerPtr made(libvlc_media_player_new(m_instance.get()));
    if (!made)
        throw PlatformError(QStringLiteral("the media engine could not make a player"));

    std::unique_ptr<PcmOutput> output;
    if (m_options.gaplessOutput)
        output = m_options.gaplessOutput();
    else if (!m_options.headless)
        output = std::make_unique<PulsePcmOutput>();
    if (output) {
        // Connects on its own thread; the handler runs there and only posts.
        m_gapless = std::make_unique<GaplessAudio>(std::move(output), kGaplessLead,
                                                   [this](GaplessAudio::State state) {
                                                       if (state != GaplessAudio::State::Failed)
                                                           return;
                                                       QMetaObject::invokeMethod(
                                                           this,
                                                           [this] {
                                                               if (m_listener)
                                                                   m_listener->onStreamLost();
                                                           },
                                                           Qt::QueuedConnection);
                                                   });
    }

    m_player = std::move(made);
    if (videoOutput) {
        blackenVideoWindow(window);
        libvlc_media_player_set_xwindow(m_player.get(), static_cast<uint32_t>(window));
        // Keys and clicks go to the main window (Escape leaves full screen there).
        libvlc_video_set_key_input(m_player.get(), 0);
        libvlc_video_set_mouse_input(m_player.get(), 0);
    }
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_attach(events, type, &VlcEngine::onEngineEvent, this);
    libvlc_video_set_scale(m_player.get(), static_cast<float>(m_scale));
}

bool VlcEngine::open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs)
{
    if (!m_player)
        return false;
    // Whatever still reads for the item before lets go, so that the engine lets it go at once.
    abortNetwork();
    stopDecoder();
    if (route == SoundRoute::Decoder) {
        // Only local files are routed here; without our stream there is nowhere to decode to.
        if (item.kind != MediaAddress::Kind::Local || !m_gapless)
            return false;
        m_current.reset();
        m_decoding = true;
        m_decoderPath = localPathBytes(item.text);
        m_decoderStartMs = std::max<qint64>(startAtMs, 0);
        return beginItem(startNow);
    }
    std::shared_ptr<NetworkSource> source;
    if (item.kind == MediaAddress::Kind::Local) {
        m_current.reset(
            libvlc_media_new_path(m_instance.get(), localPathBytes(item.text).constData()));
    } else if (item.kind == MediaAddress::Kind::Network) {
        const QUrl url = QUrl::fromEncoded(item.text.toUtf8());
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            // The engine gets the bytes only, never the address.
            source = std::make_shared<NetworkSource>();
            source->url = url;
            source->limits = m_options.networkRead;
            m_current.reset(libvlc_media_new_callbacks(m_instance.get(), &NetworkSource::open,
                                                       &NetworkSource::read, &NetworkSource::seek,
                                                       &NetworkSource::close, source.get()));
        } else {
            // No address reaches the engine itself: its own readers follow servers elsewhere.
            m_current.reset();
        }
    } else {
        m_current.reset();
    }
    if (!m_current)
        return false;
    // The engine takes the decoder choice from each media only, not from its own options.
    if (const QByteArray hw =
            m_noHardwareDecoding ? QByteArray(":avcodec-hw=none") : hardwareDecoderOption();
        !hw.isEmpty())
        libvlc_media_add_option(m_current.get(), hw.constData());
    if (startAtMs > 0) {
        const QByteArray option =
            ":start-time=" + QByteArray::number(static_cast<double>(startAtMs) / 1000.0, 'f', 3);
        libvlc_media_add_option(m_current.get(), option.constData());
    }
    if (route == SoundRoute::Stream)
        routeToStream();
    libvlc_media_player_set_media(m_player.get(), m_current.get());
    // The source of the item before is let go only now that the engine holds it no more.
    m_source = std::move(source);
    return beginItem(startNow);
}

// Each item starts with a new number, after the last one was stopped (stop waits for the
// engine's threads), so that late events of the old one are told apart.
bool VlcEngine::beginItem(bool startNow)
{
    ++m_generation;
    m_length = 0;
    m_clockMoved = false;
    m_videoFound = false;
    m_streamFrames = 0;
    return !startNow || play();
}

bool VlcEngine::play()
{
    if (m_decoding) {
        if (!m_decoder)
            openDecoder();
        return true;
    }
    return m_player && libvlc_media_player_play(m_player.get()) == 0;
}

// As the engine's own volume reaches our stream through its callback.
void VlcEngine::applyDecoderVolume()
{
    GaplessAudio::onEngineVolume(m_gapless.get(), float(m_volume) / 100.0f, m_muted);
}

void VlcEngine::openDecoder()
{
    const quint64 generation = m_generation.load();
    FfmpegSoundDecoder::Reports reports;
    // Told as the engine tells an item that starts: its length, whether it seeks, one sound
    // stream, playing.
    reports.opened = [this, generation](qint64 lengthMs, bool seekable) {
        if (lengthMs > 0)
            postEvent({generation, libvlc_MediaPlayerLengthChanged, lengthMs});
        postEvent({generation, libvlc_MediaPlayerSeekableChanged, seekable ? 1 : 0});
        postEvent({generation, libvlc_MediaPlayerESAdded, libvlc_track_audio});
        postEvent({generation, libvlc_MediaPlayerPlaying, 0});
    };
    reports.pictureFound = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerESAdded, libvlc_track_video});
    };
    reports.ended = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerEndReached, 0});
    };
    reports.failed = [this, generation] {
        postEvent({generation, libvlc_MediaPlayerEncounteredError, 0});
    };
    m_decoderPaused = false;
    // The level of now from the first sample on, not only once the start has been told.
    applyDecoderVolume();
    m_decoder = std::make_unique<FfmpegSoundDecoder>(*m_gapless, m_decoderPath, m_decoderStartMs,
                                                     std::move(reports));
    m_decoderClock.start();
}

// Lets our own decoder go: the end of a file that ended plays on in our stream; a file
// stopped before its end is dropped there.
void VlcEngine::stopDecoder()
{
    m_decoderClock.stop();
    m_decoder.reset();
    if (m_decoding && m_decoderPaused && m_gapless)
        m_gapless->resume();
    m_decoding = false;
    m_decoderPaused = false;
}

// Stops the engine; what our stream holds plays on unless discarded first.
void VlcEngine::stop()
{
    ++m_generation;
    stopDecoder();
    // A read the engine waits in returns at once, so that the stop below does not wait.
    abortNetwork();
    if (m_player) {
        // Stopping closes the video output, which leaves its last frame in the window.
        libvlc_media_player_stop(m_player.get());
        // The player holds on to its last media until it is given another.
        libvlc_media_player_set_media(m_player.get(), nullptr);
        clearVideo();
    }
    // Nothing more for our stream for now: it closes once its tail has been heard, unless the
    // next file's sound comes first.
    if (m_gapless)
        m_gapless->idle();
    // A playlist's media holds every item it listed: let it go now, not at the next file.
    m_current.reset();
    m_source.reset();
}

void VlcEngine::abortNetwork()
{
    if (m_source)
        m_source->abort();
}

void VlcEngine::setPaused(bool paused)
{
    if (m_decoding) {
        // Our stream holds where it is; the decoder waits while the stream is full.
        m_decoderPaused = paused;
        if (paused) {
            m_decoderClock.stop();
            m_gapless->pause();
        } else {
            m_gapless->resume();
            if (m_decoder)
                m_decoderClock.start();
        }
        return;
    }
    if (m_player)
        libvlc_media_player_set_pause(m_player.get(), paused ? 1 : 0);
}

bool VlcEngine::canPause() const
{
    if (m_decoding)
        return true;
    return m_player && libvlc_media_player_can_pause(m_player.get());
}

qint64 VlcEngine::timeMs() const
{
    if (m_decoding)
        return m_decoder ? m_decoder->heardMs() : -1;
    return m_player ? libvlc_media_player_get_time(m_player.get()) : -1;
}

qint64 VlcEngine::lengthMs() const
{
    if (m_decoding)
        return m_decoder && m_decoder->lengthMs() > 0 ? m_decoder->lengthMs() : -1;
    return m_player ? libvlc_media_player_get_length(m_player.get()) : -1;
}

bool VlcEngine::isSeekable() const
{
    if (m_decoding)
        return m_decoder && m_decoder->seekable();
    return m_player && libvlc_media_player_is_seekable(m_player.get());
}

void VlcEngine::setTimeMs(qint64 timeMs)
{
    if (m_decoding) {
        if (m_decoder)
            m_decoder->seek(timeMs);
        return;
    }
    if (m_player)
        libvlc_media_player_set_time(m_player.get(), timeMs);
}

void VlcEngine::setPosition(double position)
{
    if (m_decoding) {
        if (m_decoder && m_decoder->lengthMs() > 0)
            m_decoder->seek(qint64(position * double(m_decoder->lengthMs())));
        return;
    }
    if (m_player)
        libvlc_media_player_set_position(m_player.get(), static_cast<float>(position));
}

void VlcEngine::setVolume(int volume, bool muted)
{
    m_volume = volume;
    m_muted = muted;
    if (m_decoding) {
        applyDecoderVolume();
        return;
    }
    if (!m_player)
        return;
    libvlc_audio_set_volume(m_player.get(), volume);
    libvlc_audio_set_mute(m_player.get(), muted ? 1 : 0);
}

void VlcEngine::setScale(double scale)
{
    m_scale = scale;
    if (m_player)
        libvlc_video_set_scale(m_player.get(), static_cast<float>(scale));
}

QSize VlcEngine::videoSize() const
{
    if (m_decoding)
        return {};
    unsigned width = 0, height = 0;
    if (!m_player || libvlc_video_get_size(m_player.get(), 0, &width, &height) != 0)
        return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

SoundServer VlcEngine::soundServer()
{
    switch (PulsePcmOutput::probe(kServerProbe)) {
    case PulsePcmOutput::Server::Answers:
        return SoundServer::Answers;
    case PulsePcmOutput::Server::Absent:
        return SoundServer::Absent;
    case PulsePcmOutput::Server::NotAnswering:
        break;
    }
    return SoundServer::NotAnswering;
}

// Whether the system has a sound card at all (ALSA lists none as "no soundcards").
bool VlcEngine::hasSoundCard() const
{
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

// Only while stopped: the engine makes its sound output anew on the next play.
bool VlcEngine::setSoundOutput(SoundOutput output)
{
    if (!m_player)
        return false;
    const QByteArray name = outputName(output);
    if (!m_streamRouted && m_engineOutput == name)
        return true;
    // Opening the output happens here, on this thread.
    libvlc_audio_output_set(m_player.get(), name.constData());
    m_engineOutput = name;
    m_streamRouted = false;
    return m_options.headless || output == SoundOutput::None ||
           libvlc_audio_get_volume(m_player.get()) >= 0;
}

void VlcEngine::routeToStream()
{
    if (m_streamRouted)
        return;
    libvlc_audio_set_callbacks(m_player.get(), &streamPlay, &streamPause, &streamResume,
                               &streamFlush, &streamDrain, this);
    // The level is applied where our stream writes, so that a change is heard at once rather
    // than after what is queued.
    libvlc_audio_set_volume_callback(m_player.get(), &streamVolume);
    // One format for every file, so that they join into one stream.
    libvlc_audio_set_format(m_player.get(), "S16N", GaplessAudio::kRate, GaplessAudio::kChannels);
    m_streamRouted = true;
}

ItemEnd VlcEngine::listedItems() const
{
    ItemEnd end;
    if (!m_current)
        return end;
    VlcMediaListPtr subItems(libvlc_media_subitems(m_current.get()));
    if (!subItems)
        return end;
    libvlc_media_list_lock(subItems.get());
    end.listedTotal = libvlc_media_list_count(subItems.get());
    const int read = std::min(end.listedTotal, m_listLimit);
    for (int i = 0; i < read; ++i) {
        libvlc_media_t *sub = libvlc_media_list_item_at_index(subItems.get(), i);
        if (!sub)
            continue;
        char *mrl = libvlc_media_get_mrl(sub);
        QByteArray address(mrl ? mrl : "");
        // The engine read a network playlist through our reader under the address "imem://"
        // and resolved relative items against that: they are handed on relative again, for
        // the address Korvel read the list from (see classifyListed).
        if (m_source && address.startsWith(kReaderAddress))
            address = address.mid(qsizetype(std::strlen(kReaderAddress)));
        end.listed.push_back(address);
        libvlc_free(mrl);
        libvlc_media_release(sub);
    }
    libvlc_media_list_unlock(subItems.get());
    return end;
}

EngineEvidence VlcEngine::evidence() const
{
    EngineEvidence e;
    e.clockMoved = m_clockMoved;
    e.videoFound = m_videoFound;
    e.streamFrames = m_decoding ? (m_decoder ? m_decoder->frames() : 0) : m_streamFrames.load();
    e.lengthMs = m_length;
    e.streamRouted = m_decoding || m_streamRouted;
    libvlc_media_stats_t stats{};
    if (m_current && libvlc_media_get_stats(m_current.get(), &stats)) {
        e.playedBuffers = stats.i_played_abuffers;
        e.lostBuffers = stats.i_lost_abuffers;
        e.shownPictures = stats.i_displayed_pictures;
        e.lostPictures = stats.i_lost_pictures;
    }
    return e;
}

bool VlcEngine::streamReady() const
{
    // While the first connection is still being made the stream takes sound too: it waits in
    // the queue, and a connection that fails moves the item to the engine's output.
    return m_gapless && m_gapless->healthy();
}

bool VlcEngine::streamConnected() const
{
    return m_gapless && m_gapless->state() == GaplessAudio::State::Ready;
}

std::chrono::milliseconds VlcEngine::streamPending() const
{
    if (!m_gapless)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(m_gapless->pending());
}

void VlcEngine::discardStream()
{
    if (m_gapless)
        m_gapless->discard();
}

void VlcEngine::streamPlay(void *opaque, const void *samples, unsigned count, int64_t /*pts*/)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    self->m_streamFrames += count;
    self->m_gapless->push(static_cast<const int16_t *>(samples), count);
}

void VlcEngine::streamPause(void *opaque, int64_t pts)
{
    GaplessAudio::onEnginePause(static_cast<VlcEngine *>(opaque)->m_gapless.get(), pts);
}

void VlcEngine::streamResume(void *opaque, int64_t pts)
{
    GaplessAudio::onEngineResume(static_cast<VlcEngine *>(opaque)->m_gapless.get(), pts);
}

void VlcEngine::streamVolume(void *opaque, float volume, bool muted)
{
    GaplessAudio::onEngineVolume(static_cast<VlcEngine *>(opaque)->m_gapless.get(), volume, muted);
}

void VlcEngine::streamFlush(void *opaque, int64_t /*pts*/)
{
    static_cast<VlcEngine *>(opaque)->m_gapless->engineFlush();
}

void VlcEngine::streamDrain(void *opaque)
{
    static_cast<VlcEngine *>(opaque)->m_gapless->drain();
}

// Runs on an engine thread. Calling libVLC from here deadlocks and the listener belongs to the
// UI thread: copy what is needed and post it.
void VlcEngine::onEngineEvent(const libvlc_event_t *event, void *opaque)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    Event copy{self->m_generation.load(), event->type, 0};
    switch (event->type) {
    case libvlc_MediaPlayerESAdded:
        copy.value = event->u.media_player_es_changed.i_type;
        break;
    case libvlc_MediaPlayerVout:
        copy.value = event->u.media_player_vout.new_count;
        break;
    case libvlc_MediaPlayerTimeChanged:
        copy.value = event->u.media_player_time_changed.new_time;
        break;
    case libvlc_MediaPlayerLengthChanged:
        copy.value = event->u.media_player_length_changed.new_length;
        break;
    case libvlc_MediaPlayerSeekableChanged:
        copy.value = event->u.media_player_seekable_changed.new_seekable;
        break;
    default:
        break;
    }
    QMetaObject::invokeMethod(
        self, [self, copy] { self->handleEvent(copy); }, Qt::QueuedConnection);
}

void VlcEngine::postEvent(const Event &event)
{
    QMetaObject::invokeMethod(
        this, [this, event] { handleEvent(event); }, Qt::QueuedConnection);
}

void VlcEngine::handleEvent(const Event &event)
{
    if (event.generation != m_generation.load() || !m_listener)
        return;
    switch (event.type) {
    case libvlc_MediaPlayerPlaying:
        m_listener->onPlaying();
        break;
    case libvlc_MediaPlayerESAdded:
        if (event.value == libvlc_track_video)
            m_videoFound = true;
        m_listener->onStreamFound(event.value == libvlc_track_video);
        break;
    case libvlc_MediaPlayerVout:
        if (event.value == 0)
            clearVideo();
        m_listener->onVideoOutputs(static_cast<int>(event.value));
        break;
    case libvlc_MediaPlayerTimeChanged:
        if (event.value > 0)
            m_clockMoved = true;
        m_listener->onClockTicked(event.value);
        break;
    case libvlc_MediaPlayerLengthChanged:
        m_length = event.value;
        m_listener->onLengthKnown(event.value);
        break;
    case libvlc_MediaPlayerSeekableChanged:
        m_listener->onSeekableChanged(event.value != 0);
        break;
    case libvlc_MediaPlayerEndReached:
        m_listener->onEnded();
        break;
    case libvlc_MediaPlayerEncounteredError:
        m_listener->onError();
        break;
    default:
        break;
    }
}

// libVLC draws into the window and leaves its last frame there when its video output closes:
// the window paints its black background over it. The window itself must stay as it is
// (mapped, never recreated) for the next video to be drawn into it.
void VlcEngine::clearVideo()
{
    if (m_options.clearVideo && !m_options.headless)
        m_options.clearVideo();
}

// The engine draws into a window of its own inside ours and moves it when the next video is
// placed: the X server itself fills what it uncovers with black at once, so no frame stays
// behind beside the picture, whatever order the engine draws and moves in.
void VlcEngine::blackenVideoWindow(quintptr window)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return;
    const uint32_t black[] = {screen->black_pixel};
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(window), XCB_CW_BACK_PIXEL,
                                 black);
    xcb_flush(connection);
}
