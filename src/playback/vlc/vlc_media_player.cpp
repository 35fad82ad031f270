#include "playback/vlc/vlc_media_player.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "playback/cannot_play_message.h"
#include "playback/media_types.h"
#include "playback/pulse/pulse_pcm_output.h"
#include "playback/vlc/player_control_strip.h"
#include "playback/vlc/vlc_handles.h"

namespace {

// The engine events the player acts on.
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

// Playlists may list playlists; one that lists itself, or two that list each other, must not
// go on forever.
constexpr int kMaxPlaylistDepth = 8;

// General MIDI needs a sound font; the small one is preferred over the system default.
QByteArray soundFontOption()
{
    for (const char *path :
         {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"}) {
        if (QFile::exists(QString::fromLatin1(path)))
            return QByteArray("--soundfont=") + path;
    }
    return {};
}

// Where a media's address leads: for a local file its path, with bytes that are not UTF-8
// kept as escaped bytes; for anything else the address itself.
struct MediaPlace {
    QString text;
    bool local = false;
};

MediaPlace placeOf(libvlc_media_t *media)
{
    char *mrl = libvlc_media_get_mrl(media);
    const QByteArray address(mrl ? mrl : "");
    libvlc_free(mrl);
    // QUrl would read the percent-encoded bytes as UTF-8 and lose those that are not.
    static const QByteArray kLocalPrefixes[] = {"file://localhost/", "file:///"};
    for (const QByteArray &prefix : kLocalPrefixes) {
        if (!address.startsWith(prefix))
            continue;
        // The path begins at the slash that ends the prefix.
        const QByteArray path = QByteArray::fromPercentEncoding(address.mid(prefix.size() - 1));
        return {pathFromLocalBytes(path), true};
    }
    return {QUrl(QString::fromUtf8(address)).toString(), false};
}

// The engine's sound of sound-only files, handed to our own stream on its decoder thread.
void gaplessPlay(void *opaque, const void *samples, unsigned count, int64_t /*pts*/)
{
    static_cast<GaplessAudio *>(opaque)->push(static_cast<const int16_t *>(samples), count);
}
void gaplessFlush(void *opaque, int64_t /*pts*/)
{
    static_cast<GaplessAudio *>(opaque)->engineFlush();
}
void gaplessDrain(void *opaque)
{
    static_cast<GaplessAudio *>(opaque)->drain();
}

// How much of a sound-only file is left to hear when the engine reports its end: the next
// file has that long to start (the engine takes 5 to 30 ms, a MIDI synthesiser more) and
// joins on without a gap.
constexpr std::chrono::milliseconds kGaplessLead{250};

} // namespace

VlcSharedInstance sharedVlcInstance(const std::vector<QByteArray> &options)
{
    // Held for the life of the process, one per set of options.
    static std::map<std::vector<QByteArray>, VlcSharedInstance> instances;
    std::lock_guard<std::mutex> lock(instancesLock);
    VlcSharedInstance &slot = instances[options];
    if (!slot) {
        std::vector<const char *> argv;
        for (const QByteArray &a : options)
            argv.push_back(a.constData());
        libvlc_instance_t *made = libvlc_new(static_cast<int>(argv.size()), argv.data());
        if (!made)
            return nullptr;
        libvlc_set_user_agent(made, "Korvel", "Korvel/1.0");
        slot = VlcSharedInstance(made, VlcInstanceRelease());
    }
    return slot;
}

struct VlcMediaPlayer::Private {
    enum class State {
        Empty,       // no file
        Running,     // started: opening or playing, until the end of the whole entry
        Stopped,     // stopped, ended or failed: play starts again from the beginning
        FailPending, // failed before reaching the engine; the report is on its way
    };

    // Data copied out of an engine event on the engine's thread.
    struct Event {
        quint64 generation;
        libvlc_event_type_t type;
        qint64 value;
    };

    VlcMediaPlayer *q;
    Options options;
    bool videoOutput = false; // a real native window; false when headless or not on X11

    QWidget *area = nullptr;
    QLabel *messageLabel = nullptr;
    PlayerControlStrip *strip = nullptr;

    QString fileName;
    int displaySize = 0;
    bool picture = false;
    // A picture of the previous item stays up until the new one shows whether it has video,
    // so that the logo does not flash between two videos.
    bool pictureHeldOver = false;
    State state = State::Empty;

    // Declared in this order so that the instance is released last.
    VlcSharedInstance instance;
    VlcPlayerPtr player;
    VlcMediaPtr media;   // the loaded file
    VlcMediaPtr current; // what the engine plays now: the file or one of its playlist items
    struct PendingItem {
        VlcMediaPtr media;
        int depth; // 1 for the items of the file itself, 2 for theirs, ...
    };
    std::deque<PendingItem> pendingItems;
    int currentDepth = 0;
    QString nowPlaying;

    // Every start of an item gets a new number; events of an earlier item are dropped.
    std::atomic<quint64> generation{0};

    // Per entry (the file, with all its playlist items).
    bool anyItemPlayed = false;
    bool wasPlaylist = false;
    MediaProblem lastProblem = MediaProblem::None;
    // Per item.
    int streamsAdded = 0;
    bool playingSeen = false;
    bool startAnnounced = false;
    int videoStreams = 0;
    qint64 length = 0;

    QVBoxLayout *layout = nullptr;

    // Sound-only files play through our own stream; null when there is none to play to.
    std::unique_ptr<GaplessAudio> gapless;
    bool gaplessActive = false; // the engine's sound goes to `gapless` (else its own output)
    // The current item, played through `gapless`, brought a picture after all: it plays
    // again through the engine's own output, which keeps sound and picture in step.
    bool gaplessRefused = false;
    // The item ended by itself: what it left to hear in our stream plays out.
    bool endedNaturally = false;

    explicit Private(VlcMediaPlayer *owner, const Options &opts) : q(owner), options(opts) {}

    void ensureEngine();
    void shutdownEngine();
    static void onEngineEvent(const libvlc_event_t *event, void *opaque);
    void handleEvent(const Event &event);

    void startEntry();
    bool startNextItem();
    bool startItem(VlcMediaPtr item);
    bool useGapless(const MediaPlace &place) const;
    void selectSoundOutput(bool gaplessItem);
    void itemFinished(bool failed);
    void entryFinished();
    void failLater(MediaProblem problem);
    void reportFailure(MediaProblem problem);
    void stopEngine(bool keepPicture = false);

    void announceStart();
    void setPicture(bool on);
    void setMessage(const QString &text);
    void clearArea();
    void applyScale();
    void applyAudio();
    void fitToVisiblePart();
};

VlcMediaPlayer::VlcMediaPlayer(QWidget *parent) : VlcMediaPlayer(Options{}, parent) {}

bool VlcMediaPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        d->fitToVisiblePart();
    return QWidget::eventFilter(watched, event);
}

void VlcMediaPlayer::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    d->fitToVisiblePart();
}

void VlcMediaPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    d->fitToVisiblePart();
}

void VlcMediaPlayer::Private::fitToVisiblePart()
{
    // The window's layout may run the player's bottom edge past its parent (the window's
    // height it works from counts the title bar): keep the picture and the control strip
    // within the part that can be seen.
    QWidget *parent = q->parentWidget();
    if (!parent || !layout)
        return;
    const int hidden = std::clamp(q->y() + q->height() - parent->height(), 0, q->height());
    if (layout->contentsMargins().bottom() != hidden)
        layout->setContentsMargins(0, 0, 0, hidden);
}

VlcMediaPlayer::VlcMediaPlayer(const Options &options, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(this, options))
{
    setObjectName(QStringLiteral("MediaPlayer1"));
    d->videoOutput = !options.headless && QGuiApplication::platformName() == QLatin1String("xcb");

    d->area = new QWidget(this);
    d->area->setObjectName(QStringLiteral("videoArea"));
    d->area->setAccessibleName(QStringLiteral("映像"));
    d->area->setAutoFillBackground(true);
    QPalette black = d->area->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    d->area->setPalette(black);
    if (d->videoOutput) {
        // libVLC draws into this X window; only it needs to be native.
        d->area->setAttribute(Qt::WA_DontCreateNativeAncestors);
        d->area->setAttribute(Qt::WA_NativeWindow);
    }

    d->messageLabel = new QLabel(d->area);
    d->messageLabel->setObjectName(QStringLiteral("messageLabel"));
    d->messageLabel->setAlignment(Qt::AlignCenter);
    d->messageLabel->setWordWrap(true);
    d->messageLabel->hide();
    auto *areaLayout = new QVBoxLayout(d->area);
    areaLayout->addWidget(d->messageLabel);

    d->strip = new PlayerControlStrip(this);
    d->strip->setObjectName(QStringLiteral("controlStrip"));

    auto *layout = new QVBoxLayout(this);
    d->layout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->area, 1);
    layout->addWidget(d->strip);
    if (parent)
        parent->installEventFilter(this);

    connect(d->strip, &PlayerControlStrip::seekRequested, this, [this](double position) {
        if (d->player && d->state == Private::State::Running)
            libvlc_media_player_set_position(d->player.get(), static_cast<float>(position));
    });
    connect(d->strip, &PlayerControlStrip::volumeChanged, this, [this] { d->applyAudio(); });
    connect(d->strip, &PlayerControlStrip::mutedChanged, this, [this] { d->applyAudio(); });
}

VlcMediaPlayer::~VlcMediaPlayer()
{
    d->shutdownEngine();
}

void VlcMediaPlayer::setFileName(const QString &path)
{
    if (path.isEmpty()) {
        close();
        return;
    }
    d->fileName = path;
    d->startEntry();
}

void VlcMediaPlayer::play()
{
    if (isPaused()) {
        resume();
        return;
    }
    // Already starting or playing: next and previous send the file (which starts it) and
    // then play, and the file must not start twice.
    if (d->state != Private::State::Stopped)
        return;
    d->startEntry();
}

void VlcMediaPlayer::stop()
{
    if (d->state == Private::State::Empty || d->state == Private::State::Stopped)
        return;
    d->stopEngine();
    d->state = Private::State::Stopped;
}

void VlcMediaPlayer::close()
{
    if (d->state == Private::State::Empty)
        return;
    d->stopEngine();
    if (d->player)
        libvlc_media_player_set_media(d->player.get(), nullptr);
    d->current.reset();
    d->media.reset();
    d->fileName.clear();
    d->setMessage(QString());
    d->state = Private::State::Empty;
}

void VlcMediaPlayer::setDisplaySize(int size)
{
    if (size < 0 || size > 3)
        throw PlatformError(QStringLiteral("display size %1 is not 0 to 3").arg(size));
    const int old = d->displaySize;
    d->displaySize = size;
    d->applyScale();
    // Full screen is the picture alone.
    d->strip->setHidden(size == 3);
    if (old != 3 && size == 3)
        emit fullScreenChanged(true);
    else if (old == 3 && size != 3)
        emit fullScreenChanged(false);
}

int VlcMediaPlayer::displaySize() const
{
    return d->displaySize;
}

QString VlcMediaPlayer::fileName() const
{
    return d->fileName;
}

bool VlcMediaPlayer::hasPicture() const
{
    return d->picture;
}

QString VlcMediaPlayer::nowPlaying() const
{
    return d->state == Private::State::Running ? d->nowPlaying : QString();
}

QString VlcMediaPlayer::message() const
{
    return d->messageLabel->isHidden() ? QString() : d->messageLabel->text();
}

void VlcMediaPlayer::Private::ensureEngine()
{
    if (player)
        return;
    std::vector<QByteArray> args = {"--quiet", "--no-video-title-show", "--no-snapshot-preview",
                                    "--no-metadata-network-access"};
    if (options.headless) {
        args.emplace_back("--aout=dummy");
        // Nothing is shown: probing graphics hardware would only cost time and print noise.
        args.emplace_back("--avcodec-hw=none");
    }
    if (!videoOutput)
        args.emplace_back("--vout=dummy");
    const QByteArray soundFont = soundFontOption();
    if (!soundFont.isEmpty())
        args.push_back(soundFont);
    instance = sharedVlcInstance(args);
    if (!instance)
        throw PlatformError(QStringLiteral("the media engine (libVLC) could not start"));
    player.reset(libvlc_media_player_new(instance.get()));
    if (!player) {
        instance.reset();
        throw PlatformError(QStringLiteral("the media engine could not make a player"));
    }
    if (videoOutput) {
        libvlc_media_player_set_xwindow(player.get(), static_cast<uint32_t>(area->winId()));
        // Keys and clicks go to the main window (Escape leaves full screen there).
        libvlc_video_set_key_input(player.get(), 0);
        libvlc_video_set_mouse_input(player.get(), 0);
    }
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_attach(events, type, &Private::onEngineEvent, this);
    applyScale();

    std::unique_ptr<PcmOutput> output;
    if (options.gaplessOutput)
        output = options.gaplessOutput();
    else if (!options.headless)
        output = PulsePcmOutput::connect();
    if (output)
        gapless = std::make_unique<GaplessAudio>(std::move(output), kGaplessLead);
}

void VlcMediaPlayer::Private::shutdownEngine()
{
    if (!player)
        return;
    // Detach first: once detach returns no callback of ours runs any more.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_detach(events, type, &Private::onEngineEvent, this);
    // A drain waiting in the engine would hold up its stop.
    if (gapless)
        gapless->discard();
    libvlc_media_player_stop(player.get());
    pendingItems.clear();
    player.reset();
    gapless.reset();
    current.reset();
    media.reset();
    instance.reset();
}

// Runs on an engine thread. Calling libVLC from here deadlocks and widgets belong to the UI
// thread: copy what is needed and post it.
void VlcMediaPlayer::Private::onEngineEvent(const libvlc_event_t *event, void *opaque)
{
    auto *self = static_cast<Private *>(opaque);
    Event copy{self->generation.load(), event->type, 0};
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
        self->q, [self, copy] { self->handleEvent(copy); }, Qt::QueuedConnection);
}

void VlcMediaPlayer::Private::handleEvent(const Event &event)
{
    if (event.generation != generation.load() || state != State::Running)
        return;
    switch (event.type) {
    case libvlc_MediaPlayerPlaying:
        applyAudio();
        playingSeen = true;
        announceStart();
        break;
    case libvlc_MediaPlayerESAdded:
        if (event.value == libvlc_track_video && gaplessActive) {
            // A picture in a file named as sound only: our stream cannot keep in step with
            // it, so the item starts over on the engine's own output.
            gaplessRefused = true;
            libvlc_media_retain(current.get());
            if (!startItem(VlcMediaPtr(current.get())))
                itemFinished(true);
            break;
        }
        ++streamsAdded;
        if (event.value == libvlc_track_video)
            ++videoStreams;
        announceStart();
        break;
    case libvlc_MediaPlayerVout:
        pictureHeldOver = false;
        setPicture(event.value > 0);
        if (event.value == 0)
            clearArea();
        break;
    case libvlc_MediaPlayerTimeChanged:
        // Playing has begun: a picture held over from the last item goes unless this one
        // brings video of its own.
        if (pictureHeldOver && videoStreams == 0) {
            pictureHeldOver = false;
            setPicture(false);
        }
        strip->setTimes(event.value, length);
        break;
    case libvlc_MediaPlayerLengthChanged:
        length = event.value;
        break;
    case libvlc_MediaPlayerSeekableChanged:
        strip->setSeekable(event.value != 0);
        break;
    case libvlc_MediaPlayerEndReached:
        itemFinished(false);
        break;
    case libvlc_MediaPlayerEncounteredError:
        itemFinished(true);
        break;
    default:
        break;
    }
}

void VlcMediaPlayer::Private::startEntry()
{
    // The engine is stopped once, by startItem or failLater, whichever comes.
    pendingItems.clear();
    current.reset();
    media.reset();
    currentDepth = 0;
    gaplessRefused = false;
    anyItemPlayed = false;
    wasPlaylist = false;
    lastProblem = MediaProblem::None;
    setMessage(QString());
    state = State::Stopped;

    const MediaProblem problem = checkMediaFile(fileName);
    if (problem != MediaProblem::None) {
        failLater(problem);
        return;
    }
    ensureEngine();
    state = State::Running;
    media.reset(libvlc_media_new_path(instance.get(), localPathBytes(fileName).constData()));
    if (!media) {
        failLater(MediaProblem::Undecodable);
        return;
    }
    libvlc_media_retain(media.get());
    if (!startItem(VlcMediaPtr(media.get())))
        failLater(MediaProblem::Undecodable);
}

// Starts the next playlist item that passes the file check; false when none is left.
bool VlcMediaPlayer::Private::startNextItem()
{
    while (!pendingItems.empty()) {
        VlcMediaPtr item = std::move(pendingItems.front().media);
        currentDepth = pendingItems.front().depth;
        pendingItems.pop_front();
        gaplessRefused = false;
        const MediaPlace place = placeOf(item.get());
        if (place.local) {
            // A named pipe among the items would block the engine, and stopping it would
            // then block the UI thread: check local items as the file itself was checked.
            const MediaProblem problem = checkMediaFile(place.text);
            if (problem != MediaProblem::None) {
                lastProblem = problem;
                continue;
            }
        }
        if (startItem(std::move(item)))
            return true;
        lastProblem = MediaProblem::Undecodable;
    }
    pendingItems.clear();
    return false;
}

bool VlcMediaPlayer::Private::startItem(VlcMediaPtr item)
{
    stopEngine(true);
    endedNaturally = false;
    streamsAdded = 0;
    playingSeen = false;
    startAnnounced = false;
    videoStreams = 0;
    length = 0;
    pictureHeldOver = picture;
    current = std::move(item);
    const MediaPlace place = placeOf(current.get());
    nowPlaying = place.text;
    const bool gaplessItem = useGapless(place);
    selectSoundOutput(gaplessItem);
    libvlc_media_player_set_media(player.get(), current.get());
    // Each item starts with a new number, after the last one was stopped (stop waits for
    // the engine's threads), so that late events of the old one are told apart.
    ++generation;
    state = State::Running;
    if (!gaplessItem && gapless) {
        // The end of a sound-only file may still be sounding from our stream: the engine's
        // own output starts when it is over instead of playing across it.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(gapless->pending());
        if (left.count() > 0) {
            const quint64 started = generation.load();
            QTimer::singleShot(left, q, [this, started] {
                if (generation.load() != started || state != State::Running)
                    return;
                if (libvlc_media_player_play(player.get()) != 0)
                    itemFinished(true);
            });
            return true;
        }
    }
    return libvlc_media_player_play(player.get()) == 0;
}

bool VlcMediaPlayer::Private::useGapless(const MediaPlace &place) const
{
    // Playlist files sound nothing themselves: they keep whichever output is in use.
    if (isPlaylistFile(place.text))
        return gaplessActive;
    return gapless && gapless->healthy() && !gaplessRefused && place.local &&
           isSoundOnlyFile(place.text);
}

// Points the engine's sound at our stream or at its own output. Only while stopped: the
// engine makes its sound output anew on the next play.
void VlcMediaPlayer::Private::selectSoundOutput(bool gaplessItem)
{
    if (gaplessItem == gaplessActive)
        return;
    if (gaplessItem) {
        libvlc_audio_set_callbacks(player.get(), &gaplessPlay, nullptr, nullptr, &gaplessFlush,
                                   &gaplessDrain, gapless.get());
        // One format for every file, so that they join into one stream.
        libvlc_audio_set_format(player.get(), "S16N", GaplessAudio::kRate, GaplessAudio::kChannels);
    } else {
        libvlc_audio_output_set(player.get(), options.headless ? "adummy" : "pulse");
    }
    gaplessActive = gaplessItem;
}

void VlcMediaPlayer::Private::itemFinished(bool failed)
{
    endedNaturally = !failed;
    // An item without video that ended before its clock ticked still takes down a picture
    // held over from the item before.
    if (videoStreams == 0) {
        pictureHeldOver = false;
        setPicture(false);
    }
    // A playlist file ends at once, having listed its items: play them in its place.
    VlcMediaListPtr subItems(libvlc_media_subitems(current.get()));
    int listed = 0;
    if (subItems) {
        libvlc_media_list_lock(subItems.get());
        listed = libvlc_media_list_count(subItems.get());
        for (int i = listed - 1; i >= 0 && currentDepth < kMaxPlaylistDepth; --i) {
            if (libvlc_media_t *sub = libvlc_media_list_item_at_index(subItems.get(), i))
                pendingItems.push_front({VlcMediaPtr(sub), currentDepth + 1});
        }
        libvlc_media_list_unlock(subItems.get());
    }
    if (listed > 0) {
        wasPlaylist = true;
    } else if (!failed && streamsAdded > 0) {
        anyItemPlayed = true;
    } else {
        // An end without a single stream is a file the engine could not make sense of
        // (random bytes, text): it reports no error for those.
        lastProblem = MediaProblem::Undecodable;
    }
    if (startNextItem())
        return;
    entryFinished();
}

void VlcMediaPlayer::Private::entryFinished()
{
    if (!anyItemPlayed) {
        reportFailure(wasPlaylist ? MediaProblem::NoPlayableItem : lastProblem);
        return;
    }
    state = State::Stopped;
    pictureHeldOver = false;
    const quint64 ended = generation.load();
    emit q->endOfStream(0);
    // The handler may have started the next file already; its picture decides then.
    if (generation.load() == ended) {
        // The engine keeps the ended video's output, last frame and all, for a next file
        // that has not come: let it go.
        stopEngine();
    }
}

void VlcMediaPlayer::Private::failLater(MediaProblem problem)
{
    // Reported from the event loop, never from inside setFileName or play: the handler of
    // the end of stream sends the next file, which must not nest in this call.
    stopEngine();
    setMessage(cannotPlayMessage(fileName, problem));
    state = State::FailPending;
    const quint64 pending = ++generation;
    QMetaObject::invokeMethod(
        q,
        [this, pending, problem] {
            if (generation.load() == pending && state == State::FailPending)
                reportFailure(problem);
        },
        Qt::QueuedConnection);
}

void VlcMediaPlayer::Private::reportFailure(MediaProblem problem)
{
    if (problem == MediaProblem::None)
        problem = MediaProblem::Undecodable;
    stopEngine();
    setMessage(cannotPlayMessage(fileName, problem));
    state = State::Stopped;
    emit q->endOfStream(1);
}

// Stops the engine and drops whatever it still has on its way to us. keepPicture leaves the
// picture flag alone while one item follows another.
void VlcMediaPlayer::Private::stopEngine(bool keepPicture)
{
    // What an item that ended by itself left in our stream is its end, still to be heard;
    // anything else queued there goes (and a drain waiting in the engine would hold up its
    // stop).
    if (gapless && !endedNaturally)
        gapless->discard();
    if (player) {
        // Stopping closes the video output, which leaves its last frame in the window.
        libvlc_media_player_stop(player.get());
        clearArea();
    }
    ++generation;
    pictureHeldOver = false;
    if (!keepPicture)
        setPicture(false);
    strip->reset();
}

// Started means playing with at least one stream: a playlist file, which only lists its
// items, and a file the engine cannot make sense of never start.
void VlcMediaPlayer::Private::announceStart()
{
    if (startAnnounced || !playingSeen || streamsAdded == 0)
        return;
    startAnnounced = true;
    emit q->started();
}

void VlcMediaPlayer::Private::setPicture(bool on)
{
    if (picture == on)
        return;
    picture = on;
    emit q->pictureChanged(on);
}

void VlcMediaPlayer::Private::setMessage(const QString &text)
{
    const QString old = q->message();
    messageLabel->setText(text);
    messageLabel->setVisible(!text.isEmpty());
    if (old != text)
        emit q->messageChanged(text);
}

// libVLC draws into the area's native window and leaves its last frame there when its video
// output closes: paint the black background over it. The window itself must stay as it is
// (mapped, never recreated) for the next video to be drawn into it.
void VlcMediaPlayer::Private::clearArea()
{
    if (videoOutput && area->isVisible())
        area->repaint();
}

void VlcMediaPlayer::Private::applyScale()
{
    if (!player)
        return;
    // 0 fits the picture to the window: full screen shows the whole video on the screen.
    static constexpr float kScale[] = {1.0f, 0.5f, 2.0f, 0.0f};
    libvlc_video_set_scale(player.get(), kScale[displaySize]);
}

void VlcMediaPlayer::Private::applyAudio()
{
    // The dummy output cannot report volume or mute back, so the strip holds them and the
    // engine is told again whenever an item starts playing.
    if (!player)
        return;
    libvlc_audio_set_volume(player.get(), strip->volume());
    libvlc_audio_set_mute(player.get(), strip->isMuted() ? 1 : 0);
}

void VlcMediaPlayer::pause()
{
    if (isPaused() || !isRunning() || !d->player || !libvlc_media_player_can_pause(d->player.get()))
        return;
    libvlc_media_player_set_pause(d->player.get(), 1);
    m_pausedGeneration = d->generation.load();
    emit pausedChanged(true);
}

void VlcMediaPlayer::resume()
{
    if (!isPaused())
        return;
    libvlc_media_player_set_pause(d->player.get(), 0);
    m_pausedGeneration.reset();
    emit pausedChanged(false);
}

void VlcMediaPlayer::togglePause()
{
    if (isPaused())
        resume();
    else
        pause();
}

bool VlcMediaPlayer::isPaused() const
{
    return isRunning() && m_pausedGeneration == d->generation.load();
}

bool VlcMediaPlayer::isRunning() const
{
    return d->state == Private::State::Running;
}

qint64 VlcMediaPlayer::positionMs() const
{
    if (!isRunning() || !d->player)
        return 0;
    return std::max<qint64>(libvlc_media_player_get_time(d->player.get()), 0);
}

qint64 VlcMediaPlayer::lengthMs() const
{
    if (!isRunning() || !d->player)
        return 0;
    return std::max<qint64>(libvlc_media_player_get_length(d->player.get()), 0);
}

bool VlcMediaPlayer::canSeek() const
{
    return isRunning() && d->player && libvlc_media_player_is_seekable(d->player.get());
}

void VlcMediaPlayer::setPositionMs(qint64 position)
{
    if (!canSeek())
        return;
    libvlc_media_player_set_time(d->player.get(), std::max<qint64>(position, 0));
}
