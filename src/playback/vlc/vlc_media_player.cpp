#include "playback/vlc/vlc_media_player.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include <QCursor>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "platform/process_memory.h"
#include "playback/entry_player.h"
#include "playback/pulse/pulse_pcm_output.h"
#include "playback/vlc/engine_log.h"
#include "playback/vlc/player_control_strip.h"
#include "playback/vlc/player_info_line.h"
#include "playback/vlc/vlc_engine_options.h"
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

// How much of a sound-only file is left to hear when the engine reports its end: the next
// file has that long to start (the engine takes 5 to 30 ms, a MIDI synthesiser more) and
// joins on without a gap.
constexpr std::chrono::milliseconds kGaplessLead{250};

// A playlist listing more than this holds enough memory to hand back when it goes.
constexpr int kManyItems = 1000;
constexpr std::chrono::milliseconds kTrimDelay{500};

// How long after its end a file that showed no sound and no picture is looked at again.
constexpr std::chrono::milliseconds kDecodeRecheck{300};

// A sound server answers within milliseconds; one that has not by then is taken as stopped.
constexpr std::chrono::milliseconds kServerProbe{300};

// At full screen the strip and the pointer go this long after the pointer last moved.
constexpr std::chrono::milliseconds kControlsIdle{2000};
// While a video plays the engine's window takes the pointer's moves before the area sees
// them: at full screen the pointer is looked at this often instead.
constexpr std::chrono::milliseconds kPointerPoll{100};
// A key repeats faster than the engine reports where a seek got to: the next step counts
// from the last target for this long.
constexpr qint64 kSeekSettleMs = 1000;
// The engine and our sound stream are made this long after the window appears, once it has
// been drawn, so that the first file the user picks starts without making them first (tens
// of milliseconds) or asking the sound server whether it answers.
constexpr std::chrono::milliseconds kWarmUpDelay{300};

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
        libvlc_set_user_agent(made, "Korvel", "Korvel/1.0");
        routeEngineLog(made);
        slot = VlcSharedInstance(made, VlcInstanceRelease());
    }
    return slot;
}

struct VlcMediaPlayer::Private : MediaEnginePort {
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
    PlayerInfoLine *info = nullptr;
    // Set with the engine's options: decoding on a graphics card is not tried.
    bool noHardwareDecoding = false;
    QString playingName; // what started last, until it ends or is stopped
    QVBoxLayout *layout = nullptr;

    int displaySize = 0;
    int listLimit = 0;
    bool listedMany = false; // the item listed enough to be worth trimming the heap after
    qint64 length = 0;
    // Evidence that the item was heard or seen: its clock moved, or our stream took sound.
    bool clockMoved = false;
    // The item brought a picture stream: its frames are counted too late to go by, and
    // noise has never been seen to pass for video.
    bool videoFound = false;
    std::atomic<quint64> streamFrames{0};

    // Declared in this order so that each is released after everything that reaches it:
    // the engine instance last, our stream after the player whose callbacks feed it.
    VlcSharedInstance instance;
    // Sound-only files play through our own stream; null when there is none to play to.
    std::unique_ptr<GaplessAudio> gapless;
    VlcPlayerPtr player;
    VlcMediaPtr current;       // what the engine plays now
    bool streamRouted = false; // the engine's sound goes to `gapless` (else its own output)
    QByteArray engineOutput = "adummy"; // the engine's own output, as last set
    bool noSoundNoted = false;
    // Every open and stop gets a new number; events of an earlier item are dropped.
    std::atomic<quint64> generation{0};

    // At full screen the strip lies over the bottom of the picture while the pointer moves.
    bool overlay = false;
    QTimer controlsIdle;
    QTimer pointerPoll;
    QPoint lastPointer;
    // The last seek by steps, and when it was asked for.
    qint64 seekTarget = 0;
    QElapsedTimer seekAsked;

    // The entry's rules; declared last so that it goes first and never calls back into a
    // half-destroyed engine.
    std::unique_ptr<EntryPlayer> entry;

    explicit Private(VlcMediaPlayer *owner, const Options &opts) : q(owner), options(opts) {}
    ~Private() override;

    // MediaEnginePort
    void prepare() override;
    bool open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs) override;
    bool play() override;
    void stop() override;
    void setListLimit(int limit) override { listLimit = limit; }
    bool streamReady() const override;
    std::chrono::milliseconds streamPending() const override;
    void discardStream() override;

    static void onEngineEvent(const libvlc_event_t *event, void *opaque);
    // The engine's sound of sound-only files, handed to our own stream on its decoder thread.
    static void streamPlay(void *opaque, const void *samples, unsigned count, int64_t pts);
    static void streamPause(void *opaque, int64_t pts);
    static void streamResume(void *opaque, int64_t pts);
    static void streamVolume(void *opaque, float volume, bool muted);
    static void streamFlush(void *opaque, int64_t pts);
    static void streamDrain(void *opaque);
    void handleEvent(const Event &event);
    void reportEnd(quint64 atGeneration, bool recheck);
    bool itemDecoded() const;
    void selectSoundOutput(bool toStream);
    const char *engineOutputName();
    void noteNoSound();
    static bool hasSoundCard();
    void clearArea();
    void blackenAreaWindow();
    void applyScale();
    void applyAudio();
    void fitToVisiblePart();
    void showPlayState();
    void setOverlay(bool on);
    void placeOverlay();
    void revealControls(bool pointer);
    void hideIdleControls();
    void pointerAt(const QPoint &global);
    void showNowPlaying(bool started);
};

VlcMediaPlayer::VlcMediaPlayer(QWidget *parent) : VlcMediaPlayer(Options{}, parent) {}

bool VlcMediaPlayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        d->fitToVisiblePart();
    if (watched == d->area) {
        switch (event->type()) {
        case QEvent::MouseMove:
            d->pointerAt(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
            break;
        case QEvent::MouseButtonPress:
            // The player's keys (pause, seek, volume) work once the picture was clicked.
            setFocus(Qt::MouseFocusReason);
            break;
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                emit pictureDoubleClicked();
            break;
        default:
            break;
        }
    }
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
    d->placeOverlay();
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

    // Moves over the picture show the strip at full screen; the engine's own mouse handling
    // is off, so they reach the area.
    d->area->setMouseTracking(true);
    d->area->installEventFilter(this);

    d->strip = new PlayerControlStrip(this);
    d->strip->setObjectName(QStringLiteral("controlStrip"));
    if (d->videoOutput) {
        // At full screen the strip lies over the video's native window: only a native window
        // of its own is drawn above it.
        d->strip->setAttribute(Qt::WA_DontCreateNativeAncestors);
        d->strip->setAttribute(Qt::WA_NativeWindow);
    }
    d->controlsIdle.setSingleShot(true);
    d->controlsIdle.setInterval(kControlsIdle);
    connect(&d->controlsIdle, &QTimer::timeout, this, [this] { d->hideIdleControls(); });
    d->pointerPoll.setInterval(kPointerPoll);
    connect(&d->pointerPoll, &QTimer::timeout, this, [this] { d->pointerAt(QCursor::pos()); });
    d->info = new PlayerInfoLine(this);
    d->info->setObjectName(QStringLiteral("infoLine"));

    auto *layout = new QVBoxLayout(this);
    d->layout = layout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->area, 1);
    layout->addWidget(d->info);
    layout->addWidget(d->strip);
    if (parent)
        parent->installEventFilter(this);

    d->entry = std::make_unique<EntryPlayer>(*d, options.limits);
    if (d->videoOutput) {
        QTimer::singleShot(kWarmUpDelay, this, [this] {
            try {
                d->prepare();
            } catch (const PlatformError &) {
                // Said when a file is played: the entry tries again then.
            }
        });
    }
    connect(d->entry.get(), &EntryPlayer::endOfStream, this, &VlcMediaPlayer::endOfStream);
    connect(d->entry.get(), &EntryPlayer::started, this, [this] { d->showNowPlaying(true); });
    connect(d->entry.get(), &EntryPlayer::started, this, &VlcMediaPlayer::started);
    connect(d->entry.get(), &EntryPlayer::endOfStream, this, [this] { d->showNowPlaying(false); });
    connect(this, &VlcMediaPlayer::pausedChanged, this, [this] { d->showNowPlaying(false); });
    connect(d->entry.get(), &EntryPlayer::pictureChanged, this, &VlcMediaPlayer::pictureChanged);
    // A picture hides the area's note: the plain X11 output draws the picture alone, not
    // the whole area, and the note would show around it.
    connect(d->entry.get(), &EntryPlayer::pictureChanged, this, [this](bool shown) {
        d->messageLabel->setVisible(!shown && !d->messageLabel->text().isEmpty());
    });
    connect(d->entry.get(), &EntryPlayer::messageChanged, this, [this](const QString &text) {
        d->messageLabel->setText(text);
        d->messageLabel->setVisible(!text.isEmpty() && !d->entry->hasPicture());
        emit messageChanged(text);
    });
    connect(d->strip, &PlayerControlStrip::seekRequested, this, [this](double position) {
        if (!d->player || !d->entry->isRunning())
            return;
        libvlc_media_player_set_position(d->player.get(), static_cast<float>(position));
        emit seekedFromStrip(static_cast<qint64>(position * static_cast<double>(d->length)));
    });
    connect(d->strip, &PlayerControlStrip::playPauseClicked, this, [this] {
        if (isRunning())
            togglePause();
        else
            play();
    });
    connect(d->entry.get(), &EntryPlayer::started, this, [this] { d->showPlayState(); });
    connect(d->entry.get(), &EntryPlayer::endOfStream, this, [this] { d->showPlayState(); });
    connect(d->strip, &PlayerControlStrip::volumeChanged, this, [this] { d->applyAudio(); });
    connect(d->strip, &PlayerControlStrip::mutedChanged, this, [this] { d->applyAudio(); });
}

VlcMediaPlayer::~VlcMediaPlayer() = default;

void VlcMediaPlayer::setFileName(const QString &path)
{
    d->entry->setFileName(path);
    d->showPlayState();
    // Nothing of the new file has started yet.
    d->playingName.clear();
    d->showNowPlaying(false);
}

void VlcMediaPlayer::play()
{
    // A paused file plays on from where it is.
    if (isPaused()) {
        resume();
        return;
    }
    d->entry->play();
    d->showPlayState();
}

void VlcMediaPlayer::stop()
{
    d->entry->stop();
    d->showPlayState();
    d->showNowPlaying(false);
}

void VlcMediaPlayer::close()
{
    d->entry->close();
    d->showPlayState();
    d->showNowPlaying(false);
}

void VlcMediaPlayer::showNote(const QString &text)
{
    d->info->showNote(text);
}

QString VlcMediaPlayer::note() const
{
    return d->info->note();
}

QString VlcMediaPlayer::nowPlayingText() const
{
    return d->info->nowPlaying();
}

void VlcMediaPlayer::setDisplaySize(int size)
{
    if (size < 0 || size > 3)
        throw PlatformError(QStringLiteral("display size %1 is not 0 to 3").arg(size));
    const int old = d->displaySize;
    d->displaySize = size;
    d->applyScale();
    // Full screen is the picture alone, with the strip over it while the pointer moves.
    d->setOverlay(size == 3);
    d->info->setHidden(size == 3);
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
    return d->entry->fileName();
}

bool VlcMediaPlayer::hasPicture() const
{
    return d->entry->hasPicture();
}

QString VlcMediaPlayer::nowPlaying() const
{
    return d->entry->isRunning() ? d->entry->nowPlaying() : QString();
}

QString VlcMediaPlayer::message() const
{
    return d->entry->message();
}

VlcMediaPlayer::Private::~Private()
{
    entry.reset();
    if (!player)
        return;
    // Detach first: once detach returns no callback of ours runs any more.
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_detach(events, type, &Private::onEngineEvent, this);
    // An end of file the engine waits on in our stream would hold up its stop.
    if (gapless)
        gapless->discard();
    libvlc_media_player_stop(player.get());
}

void VlcMediaPlayer::Private::prepare()
{
    // A stream that failed is tried again at each new entry: a sound server that came back
    // brings gapless play back with it.
    if (gapless && gapless->state() == GaplessAudio::State::Failed)
        gapless->reconnect();
    if (player)
        return;
    // The engine's own sound output is chosen per item (selectSoundOutput), never at start.
    const std::vector<QByteArray> args = vlcEngineOptions(options.headless, videoOutput);
    noHardwareDecoding =
        std::find(args.begin(), args.end(), QByteArray("--avcodec-hw=none")) != args.end();
    instance = options.engineInstance ? options.engineInstance(args) : sharedVlcInstance(args);
    if (!instance)
        throw PlatformError(QStringLiteral("the media engine (libVLC) could not start"));
    VlcPlayerPtr made(libvlc_media_player_new(instance.get()));
    if (!made)
        throw PlatformError(QStringLiteral("the media engine could not make a player"));

    std::unique_ptr<PcmOutput> output;
    if (options.gaplessOutput)
        output = options.gaplessOutput();
    else if (!options.headless)
        output = std::make_unique<PulsePcmOutput>();
    if (output) {
        // Connects on its own thread; the handler runs there and only posts.
        gapless = std::make_unique<GaplessAudio>(
            std::move(output), kGaplessLead, [this](GaplessAudio::State state) {
                if (state != GaplessAudio::State::Failed)
                    return;
                QMetaObject::invokeMethod(
                    q, [this] { entry->onStreamLost(); }, Qt::QueuedConnection);
            });
    }

    player = std::move(made);
    if (videoOutput) {
        blackenAreaWindow();
        libvlc_media_player_set_xwindow(player.get(), static_cast<uint32_t>(area->winId()));
        // Keys and clicks go to the main window (Escape leaves full screen there).
        libvlc_video_set_key_input(player.get(), 0);
        libvlc_video_set_mouse_input(player.get(), 0);
    }
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player.get());
    for (libvlc_event_type_t type : kPlayerEvents)
        libvlc_event_attach(events, type, &Private::onEngineEvent, this);
    applyScale();
}

bool VlcMediaPlayer::Private::open(const MediaAddress &item, SoundRoute route, bool startNow,
                                   qint64 startAtMs)
{
    if (!player)
        return false;
    if (item.kind == MediaAddress::Kind::Local)
        current.reset(libvlc_media_new_path(instance.get(), localPathBytes(item.text).constData()));
    else if (item.kind == MediaAddress::Kind::Network)
        current.reset(libvlc_media_new_location(instance.get(), item.text.toUtf8().constData()));
    else
        current.reset();
    if (!current)
        return false;
    // The engine takes the decoder choice from each media only, not from its own options.
    if (const QByteArray hw =
            noHardwareDecoding ? QByteArray(":avcodec-hw=none") : hardwareDecoderOption();
        !hw.isEmpty())
        libvlc_media_add_option(current.get(), hw.constData());
    if (startAtMs > 0) {
        const QByteArray option =
            ":start-time=" + QByteArray::number(static_cast<double>(startAtMs) / 1000.0, 'f', 3);
        libvlc_media_add_option(current.get(), option.constData());
    }
    selectSoundOutput(route == SoundRoute::Stream);
    libvlc_media_player_set_media(player.get(), current.get());
    // Each item starts with a new number, after the last one was stopped (stop waits for the
    // engine's threads), so that late events of the old one are told apart.
    ++generation;
    length = 0;
    clockMoved = false;
    videoFound = false;
    streamFrames = 0;
    return !startNow || play();
}

bool VlcMediaPlayer::Private::play()
{
    return player && libvlc_media_player_play(player.get()) == 0;
}

// Stops the engine; what our stream holds plays on unless discarded first.
void VlcMediaPlayer::Private::stop()
{
    ++generation;
    if (player) {
        // Stopping closes the video output, which leaves its last frame in the window.
        libvlc_media_player_stop(player.get());
        // The player holds on to its last media until it is given another.
        libvlc_media_player_set_media(player.get(), nullptr);
        clearArea();
    }
    // Nothing more for our stream for now: it closes once its tail has been heard, unless the
    // next file's sound comes first.
    if (gapless)
        gapless->idle();
    // A playlist's media holds every item it listed: let it go now, not at the next file,
    // and hand a large list's memory back to the system instead of keeping it for good.
    current.reset();
    if (listedMany) {
        // The engine lets go of the list's items a little after the stop.
        listedMany = false;
        QTimer::singleShot(kTrimDelay, q, [] { releaseFreedMemory(); });
    }
    strip->reset();
}

bool VlcMediaPlayer::Private::streamReady() const
{
    // While the first connection is still being made the stream takes sound too: it waits
    // in the queue, and a connection that fails moves the item to the engine's output.
    return gapless && gapless->healthy();
}

std::chrono::milliseconds VlcMediaPlayer::Private::streamPending() const
{
    if (!gapless)
        return std::chrono::milliseconds(0);
    return std::chrono::ceil<std::chrono::milliseconds>(gapless->pending());
}

void VlcMediaPlayer::Private::discardStream()
{
    if (gapless)
        gapless->discard();
}

// Points the engine's sound at our stream or at its own output. Only while stopped: the
// engine makes its sound output anew on the next play.
void VlcMediaPlayer::Private::selectSoundOutput(bool toStream)
{
    if (toStream) {
        if (!streamRouted) {
            libvlc_audio_set_callbacks(player.get(), &streamPlay, &streamPause, &streamResume,
                                       &streamFlush, &streamDrain, this);
            // The level is applied where our stream writes, so that a change is heard at
            // once rather than after what is queued.
            libvlc_audio_set_volume_callback(player.get(), &streamVolume);
            // One format for every file, so that they join into one stream.
            libvlc_audio_set_format(player.get(), "S16N", GaplessAudio::kRate,
                                    GaplessAudio::kChannels);
            streamRouted = true;
        }
        return;
    }
    const char *name = engineOutputName();
    if (!streamRouted && engineOutput == name)
        return;
    // Opening the output happens here, on this thread: only ever an output that answers.
    libvlc_audio_output_set(player.get(), name);
    if (!options.headless && libvlc_audio_get_volume(player.get()) < 0) {
        // Nothing could be opened (no sound card either): the file still plays, silently,
        // rather than stalling for want of an output.
        name = "adummy";
        libvlc_audio_output_set(player.get(), name);
        noteNoSound();
    }
    engineOutput = name;
    streamRouted = false;
}

// The engine's own output for the next item: the sound server when it answers, the sound
// card when there is no server at all, and silence when a server took the connection but
// does not answer (any output the engine opened then would hold it for half a minute).
const char *VlcMediaPlayer::Private::engineOutputName()
{
    if (options.headless)
        return "adummy";
    if (gapless && gapless->state() == GaplessAudio::State::Ready)
        return "pulse";
    switch (PulsePcmOutput::probe(kServerProbe)) {
    case PulsePcmOutput::Server::Answers:
        return "pulse";
    case PulsePcmOutput::Server::Absent:
        if (hasSoundCard())
            return "alsa";
        break;
    case PulsePcmOutput::Server::NotAnswering:
        break;
    }
    noteNoSound();
    return "adummy";
}

// Whether the system has a sound card at all (ALSA lists none as "no soundcards").
bool VlcMediaPlayer::Private::hasSoundCard()
{
    QFile cards(QStringLiteral("/proc/asound/cards"));
    return cards.open(QIODevice::ReadOnly) && !cards.readAll().contains("no soundcards");
}

// Says once in the player area that nothing can be heard, instead of playing in silence.
void VlcMediaPlayer::Private::noteNoSound()
{
    if (noSoundNoted)
        return;
    noSoundNoted = true;
    if (!entry->message().isEmpty())
        return;
    messageLabel->setText(QStringLiteral(
        "音を出せません: 音の出力先が見つからないか、応答しません。\n音声なしで再生します。"));
    messageLabel->setVisible(!entry->hasPicture());
}

void VlcMediaPlayer::Private::streamPlay(void *opaque, const void *samples, unsigned count,
                                         int64_t /*pts*/)
{
    auto *self = static_cast<Private *>(opaque);
    self->streamFrames += count;
    self->gapless->push(static_cast<const int16_t *>(samples), count);
}

void VlcMediaPlayer::Private::streamPause(void *opaque, int64_t pts)
{
    GaplessAudio::onEnginePause(static_cast<Private *>(opaque)->gapless.get(), pts);
}

void VlcMediaPlayer::Private::streamResume(void *opaque, int64_t pts)
{
    GaplessAudio::onEngineResume(static_cast<Private *>(opaque)->gapless.get(), pts);
}

void VlcMediaPlayer::Private::streamVolume(void *opaque, float volume, bool muted)
{
    GaplessAudio::onEngineVolume(static_cast<Private *>(opaque)->gapless.get(), volume, muted);
}

void VlcMediaPlayer::Private::streamFlush(void *opaque, int64_t /*pts*/)
{
    static_cast<Private *>(opaque)->gapless->engineFlush();
}

void VlcMediaPlayer::Private::streamDrain(void *opaque)
{
    static_cast<Private *>(opaque)->gapless->drain();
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
    if (event.generation != generation.load() || !entry)
        return;
    switch (event.type) {
    case libvlc_MediaPlayerPlaying:
        applyAudio();
        entry->onPlaying();
        break;
    case libvlc_MediaPlayerESAdded:
        if (event.value == libvlc_track_video)
            videoFound = true;
        entry->onStreamFound(event.value == libvlc_track_video);
        break;
    case libvlc_MediaPlayerVout:
        if (event.value == 0)
            clearArea();
        entry->onVideoOutputs(static_cast<int>(event.value));
        break;
    case libvlc_MediaPlayerTimeChanged:
        if (event.value > 0)
            clockMoved = true;
        strip->setTimes(event.value, length);
        entry->onClockTicked(event.value);
        break;
    case libvlc_MediaPlayerLengthChanged:
        length = event.value;
        break;
    case libvlc_MediaPlayerSeekableChanged:
        strip->setSeekable(event.value != 0);
        break;
    case libvlc_MediaPlayerEndReached:
        reportEnd(event.generation, true);
        break;
    case libvlc_MediaPlayerEncounteredError:
        entry->onError();
        break;
    default:
        break;
    }
}

// Tells the entry how the item ended: what it listed, and whether anything of it was heard
// or seen.
void VlcMediaPlayer::Private::reportEnd(quint64 atGeneration, bool recheck)
{
    if (atGeneration != generation.load() || !current)
        return;
    ItemEnd end;
    VlcMediaListPtr subItems(libvlc_media_subitems(current.get()));
    if (subItems) {
        libvlc_media_list_lock(subItems.get());
        end.listedTotal = libvlc_media_list_count(subItems.get());
        listedMany = end.listedTotal > kManyItems;
        const int read = std::min(end.listedTotal, listLimit);
        for (int i = 0; i < read; ++i) {
            libvlc_media_t *sub = libvlc_media_list_item_at_index(subItems.get(), i);
            if (!sub)
                continue;
            char *mrl = libvlc_media_get_mrl(sub);
            end.listed.push_back(QByteArray(mrl ? mrl : ""));
            libvlc_free(mrl);
            libvlc_media_release(sub);
        }
        libvlc_media_list_unlock(subItems.get());
    }
    end.decoded = itemDecoded();
    if (!end.decoded && end.listedTotal == 0 && recheck) {
        // The engine counts what it played a little behind: a short file can end before the
        // count shows it. Look once more before calling the file broken.
        QTimer::singleShot(kDecodeRecheck, q,
                           [this, atGeneration] { reportEnd(atGeneration, false); });
        return;
    }
    entry->onEnded(end);
}

bool VlcMediaPlayer::Private::itemDecoded() const
{
    if (clockMoved || videoFound || streamFrames.load() > 0)
        return true;
    libvlc_media_stats_t stats{};
    if (libvlc_media_get_stats(current.get(), &stats) &&
        (stats.i_played_abuffers > 0 || stats.i_lost_abuffers > 0 ||
         stats.i_displayed_pictures > 0 || stats.i_lost_pictures > 0))
        return true;
    // Our stream is handed every sample the engine decodes: none means none.
    if (streamRouted)
        return false;
    // Through the engine's own output a short file can end before any of those figures
    // move (and a sound card that fails moves none of them), but a real file tells its
    // length where noise does not.
    return length > 0;
}

// libVLC draws into the area's native window and leaves its last frame there when its video
// output closes: paint the black background over it. The window itself must stay as it is
// (mapped, never recreated) for the next video to be drawn into it.
void VlcMediaPlayer::Private::clearArea()
{
    if (videoOutput && area->isVisible())
        area->repaint();
}

// The engine draws into a window of its own inside the area and moves it when the next video
// is placed: the X server itself fills what it uncovers with black at once, so no frame stays
// behind beside the picture, whatever order the engine draws and moves in.
void VlcMediaPlayer::Private::blackenAreaWindow()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return;
    const uint32_t black[] = {screen->black_pixel};
    xcb_change_window_attributes(connection, static_cast<xcb_window_t>(area->winId()),
                                 XCB_CW_BACK_PIXEL, black);
    xcb_flush(connection);
}

// Names what plays in the line over the strip: the item that started (a playlist's item with
// the playlist's name), while it runs.
void VlcMediaPlayer::Private::showNowPlaying(bool started)
{
    if (!entry->isRunning()) {
        playingName.clear();
    } else if (started) {
        const QString item = entry->nowPlaying();
        const QString file = displayPath(QFileInfo(entry->fileName()).fileName());
        const bool local = QFileInfo(item).isAbsolute();
        QString name = local ? displayPath(QFileInfo(item).fileName()) : item;
        if (QDir::cleanPath(item) != QDir::cleanPath(entry->fileName()))
            name += QStringLiteral("（%1）").arg(file);
        playingName = name;
    }
    if (playingName.isEmpty()) {
        info->showNowPlaying(QString());
        return;
    }
    info->showNowPlaying(
        (q->isPaused() ? QStringLiteral("一時停止中: ") : QStringLiteral("再生中: ")) +
        playingName);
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
    d->showPlayState();
    d->revealControls(false);
    emit pausedChanged(true);
}

void VlcMediaPlayer::resume()
{
    if (!isPaused())
        return;
    libvlc_media_player_set_pause(d->player.get(), 0);
    m_pausedGeneration.reset();
    d->showPlayState();
    d->revealControls(false);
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
    return d->entry->isRunning();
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

qint64 VlcMediaPlayer::seekBy(qint64 deltaMs)
{
    if (!canSeek())
        return -1;
    const bool settling = d->seekAsked.isValid() && d->seekAsked.elapsed() < kSeekSettleMs;
    qint64 target = std::max<qint64>((settling ? d->seekTarget : positionMs()) + deltaMs, 0);
    if (const qint64 length = lengthMs(); length > 0)
        target = std::min(target, length);
    setPositionMs(target);
    d->seekTarget = target;
    d->seekAsked.start();
    d->strip->setTimes(target, d->length);
    d->revealControls(false);
    return target;
}

int VlcMediaPlayer::volume() const
{
    return d->strip->volume();
}

void VlcMediaPlayer::setVolume(int volume)
{
    d->strip->setVolume(volume);
    d->revealControls(false);
}

bool VlcMediaPlayer::isMuted() const
{
    return d->strip->isMuted();
}

void VlcMediaPlayer::setMuted(bool muted)
{
    d->strip->setMuted(muted);
    d->revealControls(false);
}

void VlcMediaPlayer::Private::showPlayState()
{
    strip->setPlayState(q->isRunning() && !q->isPaused(), !entry->fileName().isEmpty());
}

// At full screen the strip leaves the layout and lies over the bottom of the picture, shown
// only while the pointer moves; back in the area it sits below the picture again.
void VlcMediaPlayer::Private::setOverlay(bool on)
{
    if (on == overlay)
        return;
    overlay = on;
    if (on) {
        layout->removeWidget(strip);
        strip->hide();
        lastPointer = QCursor::pos();
        controlsIdle.start();
        pointerPoll.start();
    } else {
        controlsIdle.stop();
        pointerPoll.stop();
        area->unsetCursor();
        layout->addWidget(strip);
        strip->show();
    }
}

void VlcMediaPlayer::Private::placeOverlay()
{
    if (!overlay)
        return;
    const int height = strip->sizeHint().height();
    strip->setGeometry(0, q->height() - height, q->width(), height);
}

// Shows the strip over the picture for a while, with the pointer when it moved.
void VlcMediaPlayer::Private::revealControls(bool pointer)
{
    if (!overlay)
        return;
    if (pointer)
        area->unsetCursor();
    placeOverlay();
    strip->show();
    strip->raise();
    controlsIdle.start();
}

// Showing or hiding the strip can send a move without the pointer moving: only a new place
// counts.
void VlcMediaPlayer::Private::pointerAt(const QPoint &global)
{
    if (global == lastPointer)
        return;
    lastPointer = global;
    revealControls(true);
}

void VlcMediaPlayer::Private::hideIdleControls()
{
    if (!overlay)
        return;
    // The strip stays while the pointer rests on it, and while a button is held (a drag of
    // its slider may stray off it). A pointer hidden before a key brought the strip up only
    // happens to lie there.
    const bool pointerOnStrip = area->cursor().shape() != Qt::BlankCursor &&
                                strip->rect().contains(strip->mapFromGlobal(QCursor::pos()));
    if (strip->isVisible() && (pointerOnStrip || QGuiApplication::mouseButtons() != Qt::NoButton)) {
        controlsIdle.start();
        return;
    }
    strip->hide();
    area->setCursor(Qt::BlankCursor);
}
