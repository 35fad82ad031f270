#include "playback/player.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "platform/local_path.h"
#include "platform/platform_error.h"
#include "platform/process_memory.h"

namespace {
// A key repeats faster than the engine reports where a seek got to: the next step counts
// from the last target for this long.
constexpr qint64 kSeekSettleMs = 1000;
// How long after its end an item that showed no sound and no picture is looked at again:
// the engine counts what it played a little behind, and a short file can end before the
// count shows it.
constexpr std::chrono::milliseconds kDecodeRecheck{300};
// A playlist listing more than this holds enough memory to hand back when it goes.
constexpr int kManyItems = 1000;
// After an end or a stop the next file is under way within tens of milliseconds and the
// ended one's engine threads have finished (and let go of a list's items); half a second
// leaves room on a busy machine.
constexpr std::chrono::milliseconds kReleaseDelay{500};
} // namespace

// The engine as the entry sees it, with the player's own part added, and the engine's reports
// passed on to the player and the entry.
class Player::EngineSide : public EntryEnginePort, public MediaEngineListener {
public:
    explicit EngineSide(Player &player) : p(player) {}

    // EntryEnginePort
    void prepare() override { p.m_engine.prepare(); }
    bool open(const MediaAddress &item, SoundRoute route, bool startNow, qint64 startAtMs) override
    {
        p.m_waitingOpen.reset();
        p.m_outputWait.stop();
        if (route == SoundRoute::Engine) {
            if (!p.chooseSoundOutput()) {
                // Opened in the engine once its output has switched.
                p.m_waitingOpen = WaitingOpen{item, route, startNow, startAtMs};
                p.itemOpened();
                return true;
            }
        } else {
            p.m_soundLost = false; // our stream is heard
        }
        const bool opened = p.m_engine.open(item, route, startNow, startAtMs);
        p.itemOpened();
        return opened;
    }
    bool play() override
    {
        if (p.m_waitingOpen) {
            p.m_waitingOpen->startNow = true;
            return true;
        }
        return p.m_engine.play();
    }
    void stop() override
    {
        p.m_waitingOpen.reset();
        p.m_outputWait.stop();
        p.m_engine.stop();
        p.itemStopped();
    }
    void holdPicture(bool hold) override { p.m_engine.holdPicture(hold); }
    void setPaused(bool paused) override { p.m_engine.setPaused(paused); }
    // Opened ahead beside a video that plays on the engine's own output, whose output it
    // shares: no output is chosen for it.
    bool openAhead(const MediaAddress &item) override { return p.m_engine.openAhead(item); }
    bool takeUpAhead() override
    {
        p.m_waitingOpen.reset();
        p.m_outputWait.stop();
        p.itemOpened();
        return p.m_engine.takeUpAhead();
    }
    void dropAhead() override { p.m_engine.dropAhead(); }
    void setListLimit(int limit) override { p.m_engine.setListLimit(limit); }
    bool streamReady() const override { return p.m_engine.streamReady(); }
    std::chrono::milliseconds streamPending() const override { return p.m_engine.streamPending(); }
    void discardStream() override { p.m_engine.discardStream(); }

    // MediaEngineListener
    void onPlaying() override
    {
        // The engine makes its sound output anew for each item: tell it the level again.
        p.applyAudio();
        p.m_entry->onPlaying();
    }
    void onStreamFound(bool video) override { p.m_entry->onStreamFound(video); }
    void onVideoOutputs(int count) override
    {
        // A new picture may not fit where the last one did. One whose size is not known yet
        // (an MPEG program stream tells it once pictures are decoded) keeps the scale the
        // last picture had until the clock ticks: scaled to the size's own in between, its
        // first frames would show at one scale and then jump to another.
        p.m_videoOutputs = count;
        p.m_videoSize = count > 0 ? p.m_engine.videoSize() : QSize();
        p.m_sizeAsks = 0;
        if (count == 0 || !p.m_videoSize.isEmpty()) {
            p.m_sizeWait.stop();
            p.applyScale();
        } else {
            p.m_sizeWait.start();
        }
        p.m_entry->onVideoOutputs(count);
    }
    void onPictureInPlace() override { p.m_entry->onPictureInPlace(); }
    void onClockTicked(qint64 timeMs) override
    {
        // A stream whose container does not tell the picture's size (an MPEG program stream)
        // has it only once its pictures are decoded: until it is known, the picture would be
        // shown at the display size even where it does not fit.
        p.askVideoSize();
        emit p.timesChanged(timeMs, p.m_lengthMs);
        p.m_entry->onClockTicked(timeMs);
    }
    void onLengthKnown(qint64 lengthMs) override
    {
        p.m_lengthMs = lengthMs;
        p.m_entry->onLengthKnown(lengthMs);
    }
    void onSeekableChanged(bool seekable) override { emit p.seekableChanged(seekable); }
    void onEnded() override { p.askListed(); }
    void onError() override { p.m_entry->onError(); }
    void onStreamLost() override
    {
        p.m_serverLost = true;
        p.m_entry->onStreamLost();
    }
    void onListed(quint64 tag, const ItemEnd &end) override { p.listedRead(tag, end); }
    void onSoundServer(SoundServer answer) override { p.soundServerAnswered(answer); }
    void onSoundOutput(bool opened) override { p.soundOutputSet(opened); }

private:
    Player &p;
};

Player::Player(MediaEnginePort &engine, const Options &options, QObject *parent)
    : QObject(parent), m_engine(engine), m_options(options),
      m_side(std::make_unique<EngineSide>(*this))
{
    m_releaseMemory.setSingleShot(true);
    m_releaseMemory.setInterval(kReleaseDelay);
    connect(&m_releaseMemory, &QTimer::timeout, this, [] { releaseFreedMemory(); });
    m_soundRetry.setInterval(options.soundRetry);
    connect(&m_soundRetry, &QTimer::timeout, this, &Player::retrySound);
    m_sizeWait.setSingleShot(true);
    m_sizeWait.setInterval(kSizeAskInterval);
    connect(&m_sizeWait, &QTimer::timeout, this, [this] {
        askVideoSize();
        if (m_videoOutputs > 0 && m_videoSize.isEmpty() && ++m_sizeAsks < kSizeAsks)
            m_sizeWait.start();
    });
    m_outputWait.setSingleShot(true);
    m_outputWait.setInterval(options.outputWait);
    connect(&m_outputWait, &QTimer::timeout, this, [this] {
        // The switch is stuck: the item plays without it.
        if (m_waitingOpen && outputFailed())
            openWaiting();
    });

    m_entry = std::make_unique<EntryPlayer>(*m_side, options.limits);
    m_engine.setListener(m_side.get());
    connect(m_entry.get(), &EntryPlayer::started, this, &Player::entryStarted);
    connect(m_entry.get(), &EntryPlayer::endOfStream, this, &Player::entryEnded);
    connect(m_entry.get(), &EntryPlayer::pictureChanged, this, &Player::pictureChanged);
    connect(m_entry.get(), &EntryPlayer::messageChanged, this, &Player::messageChanged);
}

void Player::warmUp()
{
    if (!m_options.warmUp || m_warmUpAsked)
        return;
    m_warmUpAsked = true;
    QTimer::singleShot(0, this, [this] {
        try {
            m_engine.prepare();
        } catch (const PlatformError &) {
            // Said when a file is played: the entry tries again then.
            return;
        }
        // The first file to the engine's own output then knows where its sound goes.
        if (!m_options.silent)
            m_engine.askSoundServer();
    });
}

Player::~Player()
{
    m_entry.reset();
    m_engine.setListener(nullptr);
}

void Player::setFileName(const QString &path)
{
    m_entry->setFileName(path);
    // Nothing of the new file has started yet.
    m_playingName.clear();
    refreshNowPlaying(false);
    emit stateChanged();
}

void Player::play()
{
    // A paused file plays on from where it is.
    if (isPaused()) {
        resume();
        return;
    }
    m_entry->play();
    emit stateChanged();
}

void Player::stop()
{
    m_entry->stop();
    refreshNowPlaying(false);
    emit stateChanged();
}

void Player::close()
{
    m_entry->close();
    refreshNowPlaying(false);
    emit stateChanged();
}

void Player::setDisplaySize(DisplaySize size)
{
    if (!isDisplaySize(size))
        throw PlatformError(
            QStringLiteral("display size %1 is not 0 to 3").arg(static_cast<int>(size)));
    const DisplaySize old = m_displaySize;
    m_displaySize = size;
    applyScale();
    const bool wasFull = old == DisplaySize::FullScreen;
    const bool isFull = size == DisplaySize::FullScreen;
    if (wasFull != isFull)
        emit fullScreenChanged(isFull);
}

void Player::setViewSize(const QSize &size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    applyScale();
}

double Player::scaleFor(DisplaySize size, const QSize &video, const QSize &view)
{
    const double scale = scaleForDisplaySize(size);
    if (scale == 0.0 || video.isEmpty() || view.isEmpty())
        return scale;
    const bool fits =
        video.width() * scale <= view.width() && video.height() * scale <= view.height();
    return fits ? scale : 0.0;
}

void Player::askVideoSize()
{
    if (m_videoOutputs == 0 || !m_videoSize.isEmpty())
        return;
    m_videoSize = m_engine.videoSize();
    if (!m_videoSize.isEmpty())
        applyScale();
}

void Player::applyScale()
{
    m_engine.setScale(scaleFor(m_displaySize, m_videoSize, m_viewSize));
}

Player::State Player::state() const
{
    if (m_entry->fileName().isEmpty())
        return State::Empty;
    if (!isRunning())
        return State::Stopped;
    if (isPaused())
        return State::Paused;
    return m_startedItem == m_item ? State::Playing : State::Opening;
}

QString Player::nowPlaying() const
{
    return isRunning() ? m_entry->nowPlaying() : QString();
}

bool Player::isPaused() const
{
    return isRunning() && m_pausedItem == m_item;
}

void Player::pause()
{
    if (isPaused() || !isRunning() || !m_engine.canPause())
        return;
    m_engine.setPaused(true);
    m_pausedItem = m_item;
    m_entry->onPaused(true);
    refreshNowPlaying(false);
    emit pausedChanged(true);
    emit stateChanged();
    emit controlsUsed();
}

void Player::resume()
{
    if (!isPaused())
        return;
    m_engine.setPaused(false);
    m_pausedItem.reset();
    m_entry->onPaused(false);
    refreshNowPlaying(false);
    emit pausedChanged(false);
    emit stateChanged();
    emit controlsUsed();
}

void Player::togglePause()
{
    if (isPaused())
        resume();
    else
        pause();
}

void Player::playPause(const std::function<void()> &start)
{
    if (isRunning())
        togglePause();
    else if (start)
        start();
}

void Player::runKey(const PlayerKeyAction &action, bool autoRepeat,
                    const std::function<void()> &start)
{
    switch (action.kind) {
    case PlayerKeyAction::TogglePause:
        if (!autoRepeat)
            playPause(start);
        break;
    case PlayerKeyAction::Seek:
        seekBy(action.amount);
        break;
    case PlayerKeyAction::Volume:
        stepVolume(action.amount);
        break;
    case PlayerKeyAction::ToggleMute:
        if (!autoRepeat)
            setMuted(!m_muted);
        break;
    case PlayerKeyAction::None:
        break;
    }
}

qint64 Player::positionMs() const
{
    if (!isRunning())
        return 0;
    return std::max<qint64>(m_engine.timeMs(), 0);
}

qint64 Player::lengthMs() const
{
    if (!isRunning())
        return 0;
    return std::max<qint64>(m_engine.lengthMs(), 0);
}

bool Player::canSeek() const
{
    return isRunning() && m_engine.isSeekable();
}

void Player::setPositionMs(qint64 position)
{
    if (!canSeek())
        return;
    position = std::max<qint64>(position, 0);
    if (const qint64 length = lengthMs(); length > 0)
        position = std::min(position, length);
    m_engine.setTimeMs(position);
    // The next step counts from here while the engine gets there.
    m_seekTarget = position;
    m_seekAsked.start();
    // Told at once: a paused engine reports no new time until it plays on, and the strip
    // must not keep showing the old one.
    emit timesChanged(position, m_lengthMs);
}

qint64 Player::seekBy(qint64 deltaMs)
{
    if (!canSeek())
        return -1;
    const bool settling = m_seekAsked.isValid() && m_seekAsked.elapsed() < kSeekSettleMs;
    qint64 target = std::max<qint64>((settling ? m_seekTarget : positionMs()) + deltaMs, 0);
    if (const qint64 length = lengthMs(); length > 0)
        target = std::min(target, length);
    setPositionMs(target);
    emit controlsUsed();
    emit seeked(target);
    return target;
}

void Player::seekToShare(double share)
{
    if (!isRunning())
        return;
    share = std::clamp(share, 0.0, 1.0);
    m_engine.setPosition(share);
    emit seeked(static_cast<qint64>(share * static_cast<double>(m_lengthMs)));
}

void Player::setVolume(int volume)
{
    volume = std::clamp(volume, 0, kMaxVolume);
    emit controlsUsed();
    if (volume == m_volume)
        return;
    m_volume = volume;
    applyAudio();
    emit volumeChanged(volume);
}

void Player::setMuted(bool muted)
{
    emit controlsUsed();
    if (muted == m_muted)
        return;
    m_muted = muted;
    applyAudio();
    emit mutedChanged(muted);
}

void Player::stepVolume(int delta)
{
    setMuted(false);
    setVolume(m_volume + delta);
}

void Player::setNote(const QString &text)
{
    if (text == m_note)
        return;
    m_note = text;
    emit noteChanged(text);
}

bool Player::wasDecoded(const EngineEvidence &e)
{
    if (e.clockMoved || e.videoFound || e.streamFrames > 0)
        return true;
    if (e.playedBuffers > 0 || e.lostBuffers > 0 || e.shownPictures > 0 || e.lostPictures > 0)
        return true;
    // Our stream is handed every sample the engine decodes: none means none.
    if (e.streamRouted)
        return false;
    // Through the engine's own output a short file can end before any of those figures move
    // (and a sound card that fails moves none of them), but a real file tells its length
    // where noise does not.
    return e.lengthMs > 0;
}

void Player::entryStarted()
{
    m_startedItem = m_item;
    refreshNowPlaying(true);
    emit started();
    emit stateChanged();
}

void Player::entryEnded(int result)
{
    refreshNowPlaying(false);
    // The ended file's engine threads are gone soon after: what they freed goes back to the
    // system instead of staying with the allocator for the rest of the run.
    releaseMemorySoon();
    emit stateChanged();
    const EntryEnd end = lastEnd();
    emit endOfStream(result);
    emit ended(end);
}

// The item ended: what it listed is read away from this thread (a list may hold thousands of
// addresses), then the entry is told. An engine that reports the end over and over while the
// answer is on its way is asked once.
void Player::askListed()
{
    if (m_listAsked == m_item)
        return;
    m_listAsked = m_item;
    m_engine.readListed(m_item);
}

void Player::listedRead(quint64 item, const ItemEnd &end)
{
    // An answer for an item stopped or opened again since, or one not waited for, is old.
    if (item != m_item || m_listAsked != item)
        return;
    m_listAsked.reset();
    reportEnd(item, end, true);
}

// Tells the entry how the item ended: what it listed, and whether anything of it was heard
// or seen.
void Player::reportEnd(quint64 item, ItemEnd end, bool recheck)
{
    if (item != m_item)
        return;
    if (end.listedTotal > kManyItems)
        m_listedMany = true;
    end.decoded = wasDecoded(m_engine.evidence());
    if (!end.decoded && end.listedTotal == 0 && recheck) {
        // Look once more before calling the file broken.
        QTimer::singleShot(kDecodeRecheck, this,
                           [this, item, end] { reportEnd(item, end, false); });
        return;
    }
    m_entry->onEnded(end);
}

void Player::applyAudio()
{
    // The engine cannot always report volume and mute back (its dummy output cannot), so the
    // player holds them and tells it again whenever an item starts playing.
    m_engine.setVolume(m_volume, m_muted);
}

// Names what plays: the item that started (a playlist's item with the playlist's name), while
// it runs.
void Player::refreshNowPlaying(bool started)
{
    if (!isRunning()) {
        m_playingName.clear();
    } else if (started) {
        const QString item = m_entry->nowPlaying();
        const QString file = displayPath(QFileInfo(m_entry->fileName()).fileName());
        const bool local = QFileInfo(item).isAbsolute();
        m_playingName = local ? displayPath(QFileInfo(item).fileName()) : item;
        m_playingFile.clear();
        if (QDir::cleanPath(item) != QDir::cleanPath(m_entry->fileName()))
            m_playingFile = QStringLiteral("（%1）").arg(file);
        if (item != m_tagsOf) {
            m_tagsOf = local ? item : QString();
            m_tags = {};
            if (local)
                readTagsOf(item);
        }
    }
    if (tags() != m_toldTags) {
        m_toldTags = tags();
        emit tagsChanged();
    }
    if (m_playingName.isEmpty()) {
        setNowPlayingText(QString());
        return;
    }
    // A title from the file's tags names it better than its file name does.
    const QString tagged = taggedName(m_tags);
    setNowPlayingText((isPaused() ? QStringLiteral("一時停止中: ") : QStringLiteral("再生中: ")) +
                      (tagged.isEmpty() ? m_playingName : tagged) + m_playingFile);
}

void Player::readTagsOf(const QString &item)
{
    // Read off the UI thread, a slow disk being no reason for the window to wait; what comes
    // back for an item that no longer plays is dropped.
    readFileTagsLater(item, this, [this, item](const MediaTags &tags) {
        if (item != m_tagsOf)
            return;
        m_tags = tags;
        refreshNowPlaying(false);
    });
}

void Player::setNowPlayingText(const QString &text)
{
    if (text == m_nowPlayingText)
        return;
    m_nowPlayingText = text;
    emit nowPlayingTextChanged(text);
}

void Player::itemOpened()
{
    // Each item starts with a new number, after the last one was stopped, so that late
    // reports of the old one are told apart.
    ++m_item;
    m_lengthMs = 0;
}

void Player::itemStopped()
{
    ++m_item;
    m_lengthMs = 0;
    emit timesChanged(0, 0);
    emit seekableChanged(false);
    // A playlist's media holds every item it listed: hand a large list's memory back to the
    // system instead of keeping it for good.
    if (m_listedMany) {
        m_listedMany = false;
        releaseMemorySoon();
    }
}

void Player::releaseMemorySoon()
{
    m_releaseMemory.start();
}
