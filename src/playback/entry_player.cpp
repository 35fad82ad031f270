#include "playback/entry_player.h"

#include <algorithm>

#include <QDir>
#include <QMetaObject>

#include "platform/platform_error.h"
#include "playback/cannot_play_message.h"
#include "playback/media_types.h"

EntryPlayer::EntryPlayer(EntryEnginePort &engine, QObject *parent)
    : EntryPlayer(engine, Limits{}, parent)
{}

EntryPlayer::EntryPlayer(EntryEnginePort &engine, const Limits &limits, QObject *parent)
    : QObject(parent), m_engine(engine), m_limits(limits), m_verdicts(limits.rememberedVerdicts)
{
    m_tailWait.setSingleShot(true);
    m_tailEnd.setSingleShot(true);
    m_answerWait.setSingleShot(true);
    m_stallWait.setSingleShot(true);
    m_placeWait.setSingleShot(true);
    connect(&m_placeWait, &QTimer::timeout, this, [this] {
        // The engine has not told where the picture is: it shows as it is, rather than never.
        if (m_state == State::Running && m_pictureUnplaced)
            endHeldPicture(true);
    });
    connect(&m_stallWait, &QTimer::timeout, this, [this] {
        if (m_state == State::Running && m_startAnnounced && !m_paused)
            itemFinished(MediaProblem::Stalled, {});
    });
    connect(&m_tailWait, &QTimer::timeout, this, [this] {
        if (m_state == State::Running && !m_engine.play())
            itemFinished(MediaProblem::Undecodable, {});
    });
    connect(&m_tailEnd, &QTimer::timeout, this, [this] {
        // The sound before has been heard: a video held still at its first picture plays on,
        // the picture coming up now.
        if (m_state != State::Running)
            return;
        if (std::exchange(m_heldStill, false) && !m_paused)
            m_engine.setPaused(false);
        if (m_pictureWaiting)
            endHeldPicture(true);
    });
    connect(&m_answerWait, &QTimer::timeout, this, [this] {
        if (m_state == State::Running && !m_startAnnounced)
            itemFinished(MediaProblem::NoAnswer, {});
    });
    // One more than may be opened, so that a list beyond the bound shows as such.
    m_engine.setListLimit(m_limits.maxItems + 1);
}

void EntryPlayer::setFileName(const QString &path)
{
    if (path.isEmpty()) {
        close();
        return;
    }
    m_fileName = path;
    startEntry();
}

void EntryPlayer::play()
{
    // Already starting or playing: next and previous send the file (which starts it) and
    // then play, and the file must not start twice.
    if (m_state != State::Stopped)
        return;
    startEntry();
}

void EntryPlayer::stop()
{
    if (m_state == State::Empty || m_state == State::Stopped)
        return;
    stopEngine();
    m_state = State::Stopped;
}

void EntryPlayer::close()
{
    if (m_state == State::Empty)
        return;
    stopEngine();
    m_pending.clear();
    m_seen.clear();
    m_fileName.clear();
    m_current = {};
    setMessage(QString());
    m_state = State::Empty;
}

void EntryPlayer::startEntry()
{
    // The engine is stopped once, by openItem or failLater, whichever comes.
    m_pending.clear();
    m_seen.clear();
    m_opened = 0;
    m_listed = 0;
    m_failedRun = 0;
    m_depth = 0;
    m_anyItemPlayed = false;
    m_wasPlaylist = false;
    m_tooMany = false;
    m_streamRefused = false;
    m_lastProblem = MediaProblem::None;
    setMessage(QString());
    m_state = State::Stopped;

    const MediaProblem problem = checkMediaFile(m_fileName);
    if (problem != MediaProblem::None) {
        failLater(problem);
        return;
    }
    const MediaAddress file{MediaAddress::Kind::Local, m_fileName};
    // A list refused before and unchanged since is refused again without being read.
    const QString identity = ListVerdicts::identityOf(file);
    if (const MediaProblem known = m_verdicts.verdict(identity); known != MediaProblem::None) {
        failLater(known);
        return;
    }
    try {
        m_engine.prepare();
    } catch (const PlatformError &) {
        failLater(MediaProblem::EngineUnavailable);
        return;
    }
    // A playlist that lists the file itself plays it only once.
    m_seen.insert(keyOf(file));
    m_state = State::Running;
    m_currentIdentity = identity;
    if (!openItem(file))
        failLater(MediaProblem::Undecodable);
}

bool EntryPlayer::openItem(const MediaAddress &item, qint64 startAtMs)
{
    // What was opened ahead plays now if it is this item, from its start.
    const bool takeUp = !m_aheadKey.isEmpty() && m_aheadKey == keyOf(item) && startAtMs == 0;
    stopEngine(true, takeUp);
    m_aheadKey.clear();
    m_aheadTried = false;
    m_lengthMs = 0;
    m_endedNaturally = false;
    m_streams = 0;
    m_videoStreams = 0;
    m_playingSeen = false;
    m_startAnnounced = false;
    m_timeMs = startAtMs;
    m_pictureHeldOver = m_picture;
    m_current = item;
    ++m_opened;
    m_route = routeFor(item);
    m_state = State::Running;
    if (item.kind == MediaAddress::Kind::Network)
        m_answerWait.start(m_limits.networkWait);
    if (takeUp) {
        // Opened ahead with the engine's own output, as the video before played: it goes on
        // that way unless a sound before is still heard from our stream.
        if (m_route == SoundRoute::Engine && m_engine.streamPending().count() <= 0 &&
            m_engine.takeUpAhead())
            return true;
        m_engine.dropAhead();
    }
    if (m_route == SoundRoute::Engine) {
        // The end of a sound-only file may still be sounding from our stream: the engine's
        // own output starts when it is over instead of playing across it.
        const auto left = m_engine.streamPending();
        if (left.count() > 0) {
            if (!mayBringPicture(item)) {
                if (!m_engine.open(item, m_route, false, startAtMs))
                    return false;
                m_tailWait.start(left);
                return true;
            }
            // A video starts early enough for its first picture to be ready as the sound
            // ends. The screen stays as the sound left it (the logo over an empty picture)
            // until then: the new picture comes up out of sight, under the one held.
            m_engine.holdPicture(true);
            m_pictureHeldOver = true;
            m_tailEnd.start(left);
            const auto ahead = left - m_limits.startAhead;
            if (!m_engine.open(item, m_route, ahead.count() <= 0, startAtMs))
                return false;
            if (ahead.count() > 0)
                m_tailWait.start(ahead);
            return true;
        }
    }
    if (!m_picture && !(item.kind == MediaAddress::Kind::Local && isSoundOnlyFile(item.text))) {
        // Started over no picture (from the stop, or after a sound-only item): the screen stays
        // as it is, the logo over an empty picture, until this item's picture is in place. An
        // item that turns out to have none lets it go as one held over from a video would.
        m_engine.holdPicture(true);
        m_pictureHeldOver = true;
        m_pictureUnplaced = true;
    }
    return m_engine.open(item, m_route, true, startAtMs);
}

// Whether an item may show a picture, as far as its name tells: a local file that is neither
// a playlist nor of a sound-only type. Only such an item starts ahead of a tail: a sound-only
// one would be heard over it at once, and a network item's start takes no known time.
bool EntryPlayer::mayBringPicture(const MediaAddress &item)
{
    return item.kind == MediaAddress::Kind::Local && !isSoundOnlyFile(item.text) &&
           !isPlaylistFile(item.text);
}

SoundRoute EntryPlayer::routeFor(const MediaAddress &item) const
{
    // Playlist files sound nothing themselves: they keep whichever output is in use.
    if (isPlaylistFile(item.text))
        return m_route;
    const bool soundOnly = item.kind == MediaAddress::Kind::Local && isSoundOnlyFile(item.text);
    if (!soundOnly || m_streamRefused || !m_engine.streamReady())
        return SoundRoute::Engine;
    return isTrimmedSoundFile(item.text) ? SoundRoute::Decoder : SoundRoute::Stream;
}

// Opens the next queued item that may be opened; false when none is left.
bool EntryPlayer::openNextItem()
{
    while (!m_pending.empty()) {
        Pending &list = m_pending.front();
        if (list.next >= list.addresses.size()) {
            m_pending.pop_front();
            continue;
        }
        const int depth = list.depth;
        // What a playlist from the network lists carries its origin on, nested lists too.
        const MediaAddress item = classifyListed(list.addresses.at(list.next++), list.listedBy);
        // A playlist that lists itself, or two that list each other, would go on forever.
        const QString key = keyOf(item);
        if (m_seen.contains(key))
            continue;
        m_seen.insert(key);
        m_depth = depth;
        m_streamRefused = false;
        if (item.kind == MediaAddress::Kind::Refused ||
            item.kind == MediaAddress::Kind::LocalFromNetwork) {
            if (!itemFailed(item.kind == MediaAddress::Kind::Refused
                                ? MediaProblem::RefusedAddress
                                : MediaProblem::LocalFromNetwork))
                break;
            continue;
        }
        if (item.kind == MediaAddress::Kind::Local) {
            // A named pipe among the items would block the engine, and stopping it would
            // then block the UI thread: check local items as the file itself was checked.
            const MediaProblem problem = checkMediaFile(item.text);
            if (problem != MediaProblem::None) {
                if (!itemFailed(problem))
                    break;
                continue;
            }
        }
        // A nested list refused before and unchanged since: its verdict stands unread.
        const QString identity = ListVerdicts::identityOf(item);
        if (const MediaProblem known = m_verdicts.verdict(identity); known != MediaProblem::None) {
            if (known == MediaProblem::TooManyItems) {
                m_tooMany = true;
                break;
            }
            if (!itemFailed(known))
                break;
            continue;
        }
        if (m_opened >= m_limits.maxItems) {
            m_tooMany = true;
            break;
        }
        m_currentIdentity = identity;
        if (openItem(item))
            return true;
        if (!itemFailed(MediaProblem::Undecodable))
            break;
    }
    m_pending.clear();
    return false;
}

void EntryPlayer::queueListed(const ItemEnd &end)
{
    m_wasPlaylist = true;
    // Counted across the nesting: lists of lists must not read without end.
    m_listed += end.listedTotal;
    if (end.listedTotal > m_limits.maxItems || m_listed > m_limits.maxItems + 1) {
        m_tooMany = true;
        return;
    }
    if (m_depth >= m_limits.maxDepth)
        return;
    // In order, ahead of what the playlist around this one still lists.
    m_pending.push_front({end.listed, 0, m_current, m_depth + 1});
}

// Keeps what the item ended as where reading it again would only end the same way: a list
// that lists more than one entry may open, and a local playlist file the engine could make
// nothing of. A network item that failed may answer next time, and is tried again.
void EntryPlayer::rememberVerdict(MediaProblem failure, const ItemEnd &end)
{
    if (end.listedTotal > m_limits.maxItems) {
        m_verdicts.remember(m_currentIdentity, MediaProblem::TooManyItems);
        return;
    }
    const bool unreadable =
        end.listedTotal == 0 &&
        (failure == MediaProblem::Undecodable || (failure == MediaProblem::None && m_streams == 0));
    if (unreadable && m_current.kind == MediaAddress::Kind::Local && isPlaylistFile(m_current.text))
        m_verdicts.remember(m_currentIdentity, MediaProblem::Undecodable);
}

bool EntryPlayer::itemFailed(MediaProblem problem)
{
    m_lastProblem = problem;
    return ++m_failedRun < m_limits.maxFailedInRow;
}

void EntryPlayer::itemFinished(MediaProblem failure, const ItemEnd &end)
{
    m_answerWait.stop();
    m_stallWait.stop();
    m_endedNaturally = failure == MediaProblem::None;
    // An item without video that ended before its clock ticked still takes down a picture
    // held over from the item before.
    if (m_videoStreams == 0)
        endHeldPicture(false);
    rememberVerdict(failure, end);
    if (end.listedTotal > 0) {
        // A playlist file ends at once, having listed its items: play them in its place.
        queueListed(end);
    } else if (failure != MediaProblem::None) {
        itemFailed(failure);
    } else if (m_streams == 0) {
        // An end without a single stream is a file the engine could not make sense of
        // (random bytes, text): it reports no error for those.
        itemFailed(MediaProblem::Undecodable);
    } else if (!end.decoded) {
        itemFailed(MediaProblem::NothingDecoded);
    } else {
        m_anyItemPlayed = true;
        m_failedRun = 0;
    }
    if (!m_tooMany && m_failedRun < m_limits.maxFailedInRow && openNextItem())
        return;
    entryFinished();
}

void EntryPlayer::entryFinished()
{
    if (m_tooMany) {
        reportFailure(MediaProblem::TooManyItems);
        return;
    }
    if (!m_anyItemPlayed) {
        // A playlist says why its last item failed where that is about the list itself (an
        // address it may not open, a stream that never answered).
        const bool listProblem = m_lastProblem == MediaProblem::RefusedAddress ||
                                 m_lastProblem == MediaProblem::LocalFromNetwork ||
                                 m_lastProblem == MediaProblem::NoAnswer;
        reportFailure(m_wasPlaylist && !listProblem ? MediaProblem::NoPlayableItem : m_lastProblem);
        return;
    }
    m_state = State::Stopped;
    m_pictureHeldOver = false;
    m_seen.clear();
    m_problem = MediaProblem::None;
    const quint64 ended = m_token;
    emit endOfStream(0);
    // The handler may have started the next file already; its picture decides then.
    if (m_token == ended) {
        // The engine keeps the ended video's output, last frame and all, for a next file
        // that has not come: let it go.
        stopEngine();
    }
}

void EntryPlayer::failLater(MediaProblem problem)
{
    // Reported from the event loop, never from inside setFileName or play: the handler of
    // the end of stream sends the next file, which must not nest in this call.
    stopEngine();
    setMessage(cannotPlayMessage(m_fileName, problem));
    m_state = State::FailPending;
    const quint64 pending = m_token;
    QMetaObject::invokeMethod(
        this,
        [this, pending, problem] {
            if (m_token == pending && m_state == State::FailPending)
                reportFailure(problem);
        },
        Qt::QueuedConnection);
}

void EntryPlayer::reportFailure(MediaProblem problem)
{
    if (problem == MediaProblem::None)
        problem = MediaProblem::Undecodable;
    stopEngine();
    m_pending.clear();
    m_seen.clear();
    setMessage(cannotPlayMessage(m_fileName, problem));
    m_state = State::Stopped;
    m_problem = problem;
    emit endOfStream(1);
}

// Stops the engine and drops whatever it still has on its way to us. keepPicture leaves the
// picture up while one item follows another.
void EntryPlayer::stopEngine(bool keepPicture, bool keepAhead)
{
    if (!keepAhead)
        dropAhead();
    // What an item that ended by itself left in our stream is its end, still to be heard;
    // anything else queued there goes (and an end of file the engine waits on there would
    // hold up its stop).
    if (!m_endedNaturally)
        m_engine.discardStream();
    // The screen keeps the picture for the next item to draw over, instead of going black
    // between two videos.
    m_engine.holdPicture(keepPicture && m_picture);
    m_engine.stop();
    m_tailWait.stop();
    m_tailEnd.stop();
    m_answerWait.stop();
    m_stallWait.stop();
    m_placeWait.stop();
    m_paused = false;
    m_pictureWaiting = false;
    m_pictureUnplaced = false;
    m_heldStill = false;
    ++m_token;
    m_pictureHeldOver = false;
    if (!keepPicture)
        setPicture(false);
}

void EntryPlayer::onPlaying()
{
    if (m_state != State::Running)
        return;
    m_playingSeen = true;
    announceStart();
}

void EntryPlayer::onStreamFound(bool video)
{
    if (m_state != State::Running)
        return;
    if (video && m_route != SoundRoute::Engine) {
        // A picture in a file named as sound only: our stream cannot keep in step with it,
        // so the item starts over on the engine's own output.
        m_streamRefused = true;
        --m_opened;
        if (!openItem(m_current))
            itemFinished(MediaProblem::Undecodable, {});
        return;
    }
    ++m_streams;
    if (video)
        ++m_videoStreams;
    announceStart();
}

void EntryPlayer::onVideoOutputs(int count)
{
    if (m_state != State::Running)
        return;
    // The engine closes an item's video output just before it reports the item's end, and
    // its last frame stays on the screen until the engine is stopped: it is still the
    // picture, the one the next item takes over from.
    if (count <= 0)
        return;
    if (m_tailEnd.isActive()) {
        // Started ahead of a sound still heard: the video holds still at its first picture,
        // which the engine draws paused, until that sound has ended. Its own sound, which the
        // engine starts a little after the first picture, has not begun.
        m_pictureWaiting = true;
        if (!m_paused && !m_heldStill) {
            m_heldStill = true;
            m_engine.setPaused(true);
        }
        return;
    }
    if (m_pictureUnplaced) {
        // Its first picture is drawn where the output first puts it, and moved after.
        if (!m_placeWait.isActive())
            m_placeWait.start(m_limits.placeWait);
        return;
    }
    endHeldPicture(true);
}

void EntryPlayer::onPictureInPlace()
{
    // Its picture comes up in the logo's stead.
    if (m_state == State::Running && m_pictureUnplaced)
        endHeldPicture(true);
}

void EntryPlayer::onClockTicked(qint64 timeMs)
{
    if (m_state != State::Running)
        return;
    if (timeMs != m_timeMs && m_startAnnounced && !m_paused)
        m_stallWait.start(m_limits.stallWait);
    m_timeMs = timeMs;
    // Playing has begun: a picture held over from the last item goes unless this one brings
    // video of its own. On the engine's own output a clock that ticks before any stream is
    // known tells nothing yet; on our stream the item is sound only (one with a picture starts
    // over on the engine's output), and its clock ticks as its sound starts.
    const bool soundOnly = m_route != SoundRoute::Engine || (m_streams > 0 && m_videoStreams == 0);
    if (m_pictureHeldOver && soundOnly)
        endHeldPicture(false);
    considerOpeningAhead();
}

void EntryPlayer::onLengthKnown(qint64 lengthMs)
{
    if (m_state == State::Running)
        m_lengthMs = lengthMs;
}

// Near the end of a video that is the entry's last item, the file that comes next is opened
// ahead when it too may be a video: held at its first picture, it takes this one's place the
// moment this one ends. It is judged here as it would be when handed over; handed over, it is
// judged again, and anything else handed over lets it go.
void EntryPlayer::considerOpeningAhead()
{
    // The engine's clock and length may say anything: what is left is counted within the item.
    const qint64 length = std::max<qint64>(m_lengthMs, 0);
    const qint64 left = length - std::clamp<qint64>(m_timeMs, 0, length);
    if (!m_aheadKey.isEmpty()) {
        // Moved back well before the end: it would only hold a player for long.
        if (left > 2 * qint64(m_limits.openAhead.count())) {
            dropAhead();
            m_aheadTried = false;
        }
        return;
    }
    const bool moreListed = std::any_of(m_pending.begin(), m_pending.end(), [](const Pending &p) {
        return p.next < p.addresses.size();
    });
    if (m_aheadTried || !m_upcoming || m_route != SoundRoute::Engine || m_videoStreams == 0 ||
        moreListed || m_lengthMs <= 0 || m_paused || !m_startAnnounced ||
        left > qint64(m_limits.openAhead.count()))
        return;
    m_aheadTried = true;
    const QString path = m_upcoming();
    if (path.isEmpty())
        return;
    const MediaAddress next{MediaAddress::Kind::Local, path};
    if (!mayBringPicture(next) || checkMediaFile(path) != MediaProblem::None ||
        m_verdicts.verdict(ListVerdicts::identityOf(next)) != MediaProblem::None)
        return;
    if (m_engine.openAhead(next))
        m_aheadKey = keyOf(next);
}

void EntryPlayer::dropAhead()
{
    if (m_aheadKey.isEmpty())
        return;
    m_aheadKey.clear();
    m_engine.dropAhead();
}

void EntryPlayer::onEnded(const ItemEnd &end)
{
    if (m_state == State::Running)
        itemFinished(MediaProblem::None, end);
}

void EntryPlayer::onError()
{
    if (m_state == State::Running)
        itemFinished(MediaProblem::Undecodable, {});
}

void EntryPlayer::onStreamLost()
{
    if (m_state != State::Running || m_route == SoundRoute::Engine)
        return;
    m_streamRefused = true;
    reopenCurrent();
}

void EntryPlayer::restartItem()
{
    if (m_state != State::Running || m_current.text.isEmpty())
        return;
    reopenCurrent();
}

// Opens the item that plays again from where it was heard.
void EntryPlayer::reopenCurrent()
{
    const qint64 from = m_timeMs;
    const bool announced = m_startAnnounced;
    --m_opened;
    if (!openItem(m_current, from)) {
        itemFinished(MediaProblem::Undecodable, {});
        return;
    }
    // The same item goes on: it is not announced a second time.
    m_startAnnounced = announced;
}

void EntryPlayer::announceStart()
{
    // Started means playing with at least one stream: a playlist file, which only lists its
    // items, and a file the engine cannot make sense of never start.
    if (m_startAnnounced || !m_playingSeen || m_streams == 0)
        return;
    m_startAnnounced = true;
    m_answerWait.stop();
    if (!m_paused)
        m_stallWait.start(m_limits.stallWait);
    emit started();
}

// The picture held over from the item before goes: this item's own is out (pictureNow), or
// it shows none. The engine blackens what the new picture does not cover.
void EntryPlayer::endHeldPicture(bool pictureNow)
{
    m_pictureUnplaced = false;
    m_placeWait.stop();
    if (m_pictureHeldOver) {
        m_pictureHeldOver = false;
        m_engine.holdPicture(false);
    }
    setPicture(pictureNow);
}

void EntryPlayer::setPicture(bool on)
{
    if (m_picture == on)
        return;
    m_picture = on;
    emit pictureChanged(on);
}

void EntryPlayer::setMessage(const QString &text)
{
    if (m_message == text)
        return;
    m_message = text;
    emit messageChanged(text);
}

QString EntryPlayer::keyOf(const MediaAddress &item)
{
    // One file under two spellings of its path is still one file.
    return item.kind == MediaAddress::Kind::Local
               ? QStringLiteral("file:") + QDir::cleanPath(item.text)
               : item.text;
}

void EntryPlayer::onPaused(bool paused)
{
    m_paused = paused;
    // Paused or played on by the user, the item is no longer held still by the entry.
    m_heldStill = false;
    if (paused)
        m_stallWait.stop();
    else if (m_state == State::Running && m_startAnnounced)
        m_stallWait.start(m_limits.stallWait);
}
