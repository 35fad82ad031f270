#include "playback/vlc/vlc_engine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include <QMetaObject>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "platform/version.h"
#include "playback/pulse/pulse_pcm_output.h"
#include "playback/qt/http_reading.h"
#include "playback/vlc/engine_log.h"
#include "playback/vlc/vlc_engine_options.h"
#include "playback/vlc/vlc_engine_warmup.h"
#include "playback/vlc/vlc_network_source.h"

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

// What the engine calls an item it reads through callbacks.
constexpr const char *kReaderAddress = "imem://";

// How much of a sound-only file is left to hear when the engine reports its end: the next
// file has that long to start (the engine takes 5 to 30 ms, a MIDI synthesiser more) and
// joins on without a gap. A video after it starts in that time too and has its first picture
// ready as the sound ends, which on a busy machine takes the engine up to 260 ms, and the
// report reaches the next file's start some 90 ms after it is made.
constexpr std::chrono::milliseconds kGaplessLead{400};

// How often our own decoder's clock is told: as often as the engine tells its own.
constexpr std::chrono::milliseconds kDecoderClockTick{250};

// How long a stop, or the next item, waits for the retiring thread when as many players as
// allowed wait to be stopped. A stop takes milliseconds, so quick stops in a row (a key held
// on next) are paced by the thread instead of failing the items after them; once players are
// stuck each attempt costs this wait, and no more.
constexpr std::chrono::milliseconds kRoomWait{200};

} // namespace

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

VlcEngine::VlcEngine(const Options &options, QObject *parent)
    : QObject(parent), m_options(options),
      m_mediaWorker(this,
                    [this](quint64 generation, quint64 tag, const ItemEnd &end) {
                        if (generation == m_generation.load() && m_listener)
                            m_listener->onListed(tag, end);
                    }),
      m_soundAsk(std::make_shared<SoundAsk>()), m_switching(std::make_shared<Switching>())
{
    m_mediaWorker.setSizeAnswer([this](quint64 generation, const QSize &size) {
        if (generation == m_generation.load())
            m_readSize = size;
    });
    m_soundAsk->engine = this;
    m_switching->engine = this;
    m_decoderClock.setInterval(kDecoderClockTick);
    connect(&m_decoderClock, &QTimer::timeout, this, [this] {
        if (m_decoder)
            handleEvent({m_generation.load(), libvlc_MediaPlayerTimeChanged, m_decoder->heardMs()});
    });
}

VlcEngine::~VlcEngine()
{
    shutDown();
    {
        std::lock_guard<std::mutex> lock(m_soundAsk->mutex);
        m_soundAsk->engine = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_switching->mutex);
    m_switching->engine = nullptr;
}

void VlcEngine::shutDown()
{
    m_shutDown = true;
    dropAhead();
    stopDecoder();
    // An end of file the engine waits on in our stream would hold up its stop.
    if (m_gapless)
        m_gapless->discard();
    // A read the engine waits in returns at once.
    abortNetwork();
    if (m_slot)
        retireSlot();
    ++m_generation;
    letMediaGo();
    m_source.reset();
}

// A playlist's media holds every item it listed, each with its own: it is let go away from
// this thread (the player that played it lets go of it on the retiring thread).
void VlcEngine::letMediaGo()
{
    m_mediaWorker.release(std::move(m_current));
}

// The player in use, made (or a stopped one taken up again) when there is none; null when
// none may be made: after shutDown(), or while too many wait to be stopped.
libvlc_media_player_t *VlcEngine::player()
{
    if (m_slot)
        return m_slot->player.get();
    if (m_shutDown || !m_instance)
        return nullptr;
    if (m_held) {
        if (m_retired.waitForRoom(kRoomWait))
            m_held = m_retired.retire(std::move(m_held));
        if (m_held)
            return nullptr;
    }
    m_slot = makeSlot();
    return m_slot ? m_slot->player.get() : nullptr;
}

// `shown`: its window is the one seen from now on; otherwise it is kept out of sight.
std::unique_ptr<VlcPlayerSlot> VlcEngine::makeSlot(bool shown)
{
    // Not the player whose window holds the picture on the screen: taken up again, its
    // window would have to show whatever its next item draws there, the moment it draws.
    std::unique_ptr<VlcPlayerSlot> slot =
        m_retired.takeStopped(m_videoWindows ? m_videoWindows->heldWindow() : 0);
    if (!slot) {
        VlcPlayerPtr made(libvlc_media_player_new(m_instance.get()));
        if (!made)
            return nullptr;
        slot = std::make_unique<VlcPlayerSlot>();
        slot->engine = this;
        slot->instance = m_instance;
        slot->player = std::move(made);
        if (m_videoWindows) {
            slot->window = m_videoWindows->make(slot->alive);
            if (slot->window != 0)
                libvlc_media_player_set_xwindow(slot->player.get(), slot->window);
            // Keys and clicks go to the main window (Escape leaves full screen there).
            libvlc_video_set_key_input(slot->player.get(), 0);
            libvlc_video_set_mouse_input(slot->player.get(), 0);
        }
    }
    // A player handed over may still be stopping (for good, when its input is stuck) and still
    // show a picture: only the window of the one in use is seen.
    if (m_videoWindows && shown)
        m_videoWindows->showOnly(slot->window);
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(slot->player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_attach(events, type, &VlcEngine::onEngineEvent, this);
    libvlc_video_set_scale(slot->player.get(), static_cast<float>(m_scale));
    return slot;
}

// Hands the player in use over to be stopped away from this thread, and goes on at once.
void VlcEngine::retireSlot()
{
    retire(std::move(m_slot));
}

void VlcEngine::retire(std::unique_ptr<VlcPlayerSlot> slot)
{
    // Detach first: once detach returns no event callback of ours runs for it any more (an
    // event of the next item must not be taken for one of this player).
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(slot->player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_detach(events, type, &VlcEngine::onEngineEvent, this);
    // From here its sound no longer reaches our stream, which the next item may be using.
    slot->retired = true;
    // Its output may still be switching (for good, with a server that does not answer).
    if (slot->switching)
        slot->reusable = false;
    std::unique_ptr<VlcPlayerSlot> back = m_retired.retire(std::move(slot));
    if (back && m_retired.waitForRoom(kRoomWait))
        back = m_retired.retire(std::move(back));
    if (back) {
        // Too many wait already (one is stuck): it holds still and silent until there is room.
        // (None is made or opened ahead while one is held, so there is never a second.)
        libvlc_media_player_set_pause(back->player.get(), 1);
        m_held = std::move(back);
    }
}

void VlcEngine::prepare()
{
    // A stream that failed is tried again at each new entry: a sound server that came back
    // brings gapless play back with it.
    if (m_gapless && m_gapless->state() == GaplessAudio::State::Failed)
        m_gapless->reconnect();
    if (m_shutDown)
        throw PlatformError(QStringLiteral("the media engine has been shut down"));
    if (m_instance)
        return;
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
    if (videoOutput) {
        m_videoWindows = std::make_unique<VlcVideoWindows>(window);
        m_videoWindows->setPictureReport([this](quint32 drawnIn) {
            // Told from inside the X event filter: passed on from the event loop, for the item
            // that draws there now.
            if (!m_slot || m_slot->window != drawnIn)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, generation = m_generation.load()] {
                    if (generation == m_generation.load() && m_listener)
                        m_listener->onPictureInPlace();
                },
                Qt::QueuedConnection);
        });
        // Only behind a real window, as the engine is made ahead only there.
        warmUpVlcEngine(m_instance, this);
    }
    if (!player()) {
        m_instance.reset();
        throw PlatformError(QStringLiteral("the media engine could not make a player"));
    }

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
}

bool VlcEngine::open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs)
{
    // A player whose output is still switching is left to it: the item plays on another.
    if (m_slot && m_slot->switching)
        leaveSwitching();
    libvlc_media_player_t *const mp = player();
    if (!mp)
        return false;
    // Whatever still reads for the item before lets go, so that the engine lets it go at once.
    abortNetwork();
    stopDecoder();
    if (route == SoundRoute::Decoder) {
        // Only local files are routed here; without our stream there is nowhere to decode to.
        if (item.kind != MediaAddress::Kind::Local || !m_gapless)
            return false;
        letMediaGo();
        m_decoding = true;
        m_decoderPath = localPathBytes(item.text);
        m_decoderStartMs = std::max<qint64>(startAtMs, 0);
        return beginItem(startNow);
    }
    std::shared_ptr<NetworkSource> source;
    letMediaGo();
    if (m_options.mediaFor) {
        m_current.reset(m_options.mediaFor(m_instance.get(), item));
    } else if (item.kind == MediaAddress::Kind::Local) {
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
    addDecoderOption(m_current.get());
    if (startAtMs > 0) {
        const QByteArray option =
            ":start-time=" + QByteArray::number(static_cast<double>(startAtMs) / 1000.0, 'f', 3);
        libvlc_media_add_option(m_current.get(), option.constData());
    }
    if (route == SoundRoute::Stream)
        routeToStream();
    libvlc_media_player_set_media(mp, m_current.get());
    // The source of the item before is let go only now that the engine holds it no more;
    // the player keeps its own until it has been stopped, wherever that happens.
    m_slot->source = source;
    m_source = std::move(source);
    const bool begun = beginItem(startNow);
    if (item.kind == MediaAddress::Kind::Local)
        readPictureSize(localPathBytes(item.text));
    return begun;
}

// An MPEG program or elementary stream tells the engine its picture's size only as the item
// starts to play, half a second after its first picture is drawn; its sequence header, read
// ahead, tells it before that picture is drawn, at the scale it keeps.
void VlcEngine::readPictureSize(const QByteArray &path)
{
    m_mediaWorker.readPictureSize(path, m_generation.load());
}

void VlcEngine::addDecoderOption(libvlc_media_t *media) const
{
    // The engine takes the decoder choice from each media only, not from its own options.
    if (const QByteArray hw =
            m_noHardwareDecoding ? QByteArray(":avcodec-hw=none") : hardwareDecoderOption();
        !hw.isEmpty())
        libvlc_media_add_option(media, hw.constData());
}

// Each item starts with a new number, so that late events of the one before are told
// apart (its player no longer reports at all once handed over).
bool VlcEngine::beginItem(bool startNow)
{
    ++m_generation;
    m_readSize = QSize();
    m_length = 0;
    m_clockMoved = false;
    m_videoFound = false;
    m_videoOutputs = 0;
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
    return m_slot && libvlc_media_player_play(m_slot->player.get()) == 0;
}

// Stops the engine; what our stream holds plays on unless discarded first. The player is
// stopped on the retiring thread: stopping waits for the engine's input thread, which an
// access stuck in a read can hold for good.
void VlcEngine::stop()
{
    stopDecoder();
    // A read the engine waits in returns at once, so that the stop does not wait.
    abortNetwork();
    if (m_slot) {
        retireSlot();
        // Its video output closes later, away from here: the window shows black meanwhile,
        // unless its last picture is held for the next item.
        if (!m_videoWindows || !m_videoWindows->holding())
            clearVideo();
    }
    // A picture still held from an item before goes with the stop, black at once.
    if (m_videoWindows && !m_videoWindows->holding())
        m_videoWindows->letPictureGo(false);
    m_videoOutputs = 0;
    // Only now that the player's events are detached: one of them could otherwise carry
    // the new number.
    ++m_generation;
    // Nothing more for our stream for now: it closes once its tail has been heard, unless the
    // next file's sound comes first.
    if (m_gapless)
        m_gapless->idle();
    // A playlist's media holds every item it listed: let it go now, not at the next file.
    letMediaGo();
    m_source.reset();
}

void VlcEngine::holdPicture(bool hold)
{
    if (!m_videoWindows)
        return;
    if (hold)
        // With no player in use and nothing held, what the screen shows is no picture: the last
        // one was let go with its stop, or the item before showed none.
        m_videoWindows->holdPicture(!m_slot && !m_videoWindows->holding());
    else
        m_videoWindows->letPictureGo(m_slot && m_videoOutputs > 0);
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
    if (m_slot)
        libvlc_media_player_set_pause(m_slot->player.get(), paused ? 1 : 0);
}

bool VlcEngine::canPause() const
{
    if (m_decoding)
        return true;
    return m_slot && libvlc_media_player_can_pause(m_slot->player.get());
}

qint64 VlcEngine::timeMs() const
{
    if (m_decoding)
        return m_decoder ? m_decoder->heardMs() : -1;
    return m_slot ? libvlc_media_player_get_time(m_slot->player.get()) : -1;
}

qint64 VlcEngine::lengthMs() const
{
    if (m_decoding)
        return m_decoder && m_decoder->lengthMs() > 0 ? m_decoder->lengthMs() : -1;
    return m_slot ? libvlc_media_player_get_length(m_slot->player.get()) : -1;
}

bool VlcEngine::isSeekable() const
{
    if (m_decoding)
        return m_decoder && m_decoder->seekable();
    return m_slot && libvlc_media_player_is_seekable(m_slot->player.get());
}

void VlcEngine::setTimeMs(qint64 timeMs)
{
    if (m_decoding) {
        if (m_decoder)
            m_decoder->seek(timeMs);
        return;
    }
    if (m_slot)
        libvlc_media_player_set_time(m_slot->player.get(), timeMs);
}

void VlcEngine::setPosition(double position)
{
    if (m_decoding) {
        if (m_decoder && m_decoder->lengthMs() > 0)
            m_decoder->seek(qint64(position * double(m_decoder->lengthMs())));
        return;
    }
    if (m_slot)
        libvlc_media_player_set_position(m_slot->player.get(), static_cast<float>(position));
}

void VlcEngine::setVolume(int volume, bool muted)
{
    m_volume = volume;
    m_muted = muted;
    if (m_decoding) {
        applyDecoderVolume();
        return;
    }
    if (!m_slot)
        return;
    libvlc_audio_set_volume(m_slot->player.get(), volume);
    libvlc_audio_set_mute(m_slot->player.get(), muted ? 1 : 0);
}

void VlcEngine::setScale(double scale)
{
    m_scale = scale;
    if (m_slot)
        libvlc_video_set_scale(m_slot->player.get(), static_cast<float>(scale));
}

QSize VlcEngine::videoSize() const
{
    if (m_decoding)
        return {};
    unsigned width = 0, height = 0;
    if (!m_slot || libvlc_video_get_size(m_slot->player.get(), 0, &width, &height) != 0 ||
        width == 0 || height == 0)
        return m_slot ? m_readSize : QSize();
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

void VlcEngine::readListed(quint64 tag)
{
    const quint64 generation = m_generation.load();
    if (!m_current || m_decoding) {
        // Nothing listed; told as a reading would tell it, through the event loop.
        postListed(generation, tag);
        return;
    }
    // The engine read a network playlist through our reader under the address "imem://" and
    // resolved relative items against that, which loses "../" and a leading "/": they are
    // resolved again as the list spells them, against the address Korvel read it from.
    VlcMediaWorker::Adjust adjust;
    if (m_source) {
        adjust = [text = m_source->spelledText(), url = m_source->url](ItemEnd &end) {
            end.listed = spelledReferences(end.listed, kReaderAddress, text, url);
        };
    }
    libvlc_media_retain(m_current.get());
    m_mediaWorker.read(VlcMediaPtr(m_current.get()), m_listLimit, std::move(adjust), generation,
                       tag);
}

void VlcEngine::postListed(quint64 generation, quint64 tag)
{
    QMetaObject::invokeMethod(
        this,
        [this, generation, tag] {
            if (generation == m_generation.load() && m_listener)
                m_listener->onListed(tag, {});
        },
        Qt::QueuedConnection);
}

EngineEvidence VlcEngine::evidence() const
{
    EngineEvidence e;
    e.clockMoved = m_clockMoved;
    e.videoFound = m_videoFound;
    e.streamFrames = m_decoding ? (m_decoder ? m_decoder->frames() : 0) : m_streamFrames.load();
    e.lengthMs = m_length;
    e.streamRouted = m_decoding || (m_slot && m_slot->streamRouted);
    libvlc_media_stats_t stats{};
    if (m_current && libvlc_media_get_stats(m_current.get(), &stats)) {
        e.playedBuffers = stats.i_played_abuffers;
        e.lostBuffers = stats.i_lost_abuffers;
        e.shownPictures = stats.i_displayed_pictures;
        e.lostPictures = stats.i_lost_pictures;
    }
    return e;
}

// Runs on an engine thread. Calling libVLC from here deadlocks and the listener belongs to the
// UI thread: copy what is needed and post it.
void VlcEngine::onEngineEvent(const libvlc_event_t *event, void *opaque)
{
    auto *self = static_cast<VlcEngine *>(opaque);
    // The player opened ahead reports under a number of its own until it is taken up. Its
    // pointer is let go after the item's number is set, so a report not taken for its
    // carries that number.
    libvlc_media_player_t *const ahead = self->m_aheadPlayer.load();
    const bool fromAhead = ahead != nullptr && event->p_obj == ahead;
    Event copy{fromAhead ? self->m_aheadGeneration.load() : self->m_generation.load(), event->type,
               0, fromAhead};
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
    if (event.ahead) {
        aheadEvent(event);
        return;
    }
    if (event.generation != m_generation.load() || !m_listener)
        return;
    deliver(event);
}

void VlcEngine::deliver(const Event &event)
{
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
        m_videoOutputs = static_cast<int>(event.value);
        if (event.value == 0)
            clearVideo();
        m_listener->onVideoOutputs(static_cast<int>(event.value));
        if (event.value <= 0 || event.generation != m_generation.load() || !m_listener)
            break;
        // Without a window of ours to place it in, the picture shows where it is drawn.
        if (m_videoWindows && m_slot && m_slot->window != 0)
            m_videoWindows->outputOpened(m_slot->window);
        else
            m_listener->onPictureInPlace();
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
