#include "desktop/mpris_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/local_path.h"
#include "playlist/module1.h"

const QString MprisPlayer::kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

namespace {
constexpr qint64 kMicrosPerMilli = 1000;
} // namespace

MprisPlayer::MprisPlayer(PlaybackControlPort &window, const QString &coverFolder)
    : m_window(window), m_cover(coverFolder)
{
    m_last = read();
}

void MprisPlayer::play()
{
    m_window.play();
}

void MprisPlayer::pause()
{
    if (m_window.status() == PlaybackControlPort::Status::Playing)
        m_window.pause();
}

void MprisPlayer::playPause()
{
    m_window.playPause();
}

void MprisPlayer::stop()
{
    m_window.stop();
}

void MprisPlayer::next()
{
    m_window.next();
}

void MprisPlayer::previous()
{
    m_window.previous();
}

std::optional<qint64> MprisPlayer::seek(qint64 offset)
{
    if (!canSeek())
        return std::nullopt;
    qint64 target = position() + offset;
    const qint64 length = track().length;
    if (length > 0 && target > length) {
        m_window.next();
        return std::nullopt;
    }
    if (target < 0)
        target = 0;
    m_window.setPositionMs(target / kMicrosPerMilli);
    return target;
}

std::optional<qint64> MprisPlayer::setPosition(const QString &trackId, qint64 position)
{
    const Track current = track();
    if (!canSeek() || trackId != current.trackId || position < 0 ||
        (current.length > 0 && position > current.length))
        return std::nullopt;
    m_window.setPositionMs(position / kMicrosPerMilli);
    return position;
}

HandedIn MprisPlayer::openUri(const QString &uri)
{
    return m_window.openFromOutside({uri});
}

double MprisPlayer::volume() const
{
    return static_cast<double>(m_window.volume()) / Player::kMaxVolume;
}

void MprisPlayer::setVolume(double volume)
{
    if (std::isnan(volume))
        return;
    const double share = std::clamp(volume, 0.0, 1.0);
    m_window.setVolume(static_cast<int>(std::lround(share * Player::kMaxVolume)));
}

QString MprisPlayer::playbackStatus() const
{
    switch (m_window.status()) {
    case PlaybackControlPort::Status::Playing:
        return QStringLiteral("Playing");
    case PlaybackControlPort::Status::Paused:
        return QStringLiteral("Paused");
    case PlaybackControlPort::Status::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

MprisPlayer::Track MprisPlayer::track() const
{
    const QString file = m_window.currentFile();
    if (file.isEmpty()) {
        m_cover.show({}, {});
        return {kNoTrack, QString(), QString(), 0};
    }
    const MediaTags tags = m_window.tags();
    // The entry's number names the track, as the playlist numbers its rows.
    Track track{QStringLiteral("/org/korvel/Korvel/Track/%1").arg(m_window.currentEntry()),
                tags.title.isEmpty() ? displayPath(PathFileName(file)) : tags.title, fileUri(file),
                m_window.lengthMs() * kMicrosPerMilli};
    // Each artist is an entry of its own, as the list is meant to be read.
    track.artist = tags.artistList();
    track.album = tags.album;
    track.artUrl = m_cover.show(tags.cover, tags.coverType);
    return track;
}

qint64 MprisPlayer::position() const
{
    return m_window.positionMs() * kMicrosPerMilli;
}

// Next and previous go where the buttons go: the playlist says when they move.
bool MprisPlayer::canGoNext() const
{
    return Module1::canMoveNext(m_window.entryCount());
}

bool MprisPlayer::canGoPrevious() const
{
    return Module1::canMovePrevious(m_window.entryCount());
}

bool MprisPlayer::canPlay() const
{
    return !m_window.currentFile().isEmpty();
}

bool MprisPlayer::canPause() const
{
    return !m_window.currentFile().isEmpty();
}

bool MprisPlayer::canSeek() const
{
    return m_window.canSeek();
}

MprisPlayer::Snapshot MprisPlayer::read() const
{
    return {playbackStatus(), track(),    canGoNext(), canGoPrevious(),
            canPlay(),        canPause(), canSeek(),   m_window.volume()};
}

namespace {
// The engine refines a length as it plays (by a few milliseconds for MP3): only a new track,
// a length that became known, or one that moved by this much is worth telling.
constexpr qint64 kLengthChange = 1000 * kMicrosPerMilli;

// now against told, the track last told. The same track opened again (a reopen, the next lap
// of endless play) has no length until the engine finds it once more: that is no news, or a
// track opened over and over would be announced twice for every opening.
bool sameTrack(const MprisPlayer::Track &now, const MprisPlayer::Track &told)
{
    const bool sameLength = now.length <= 0 || ((told.length > 0) &&
                                                std::abs(now.length - told.length) < kLengthChange);
    return now.trackId == told.trackId && now.title == told.title && now.url == told.url &&
           now.artist == told.artist && now.album == told.album && now.artUrl == told.artUrl &&
           sameLength;
}
} // namespace

QStringList MprisPlayer::refresh()
{
    const Snapshot now = read();
    QStringList changed;
    if (now.playbackStatus != m_last.playbackStatus)
        changed << QStringLiteral("PlaybackStatus");
    if (!sameTrack(now.track, m_last.track))
        changed << QStringLiteral("Metadata");
    if (now.canGoNext != m_last.canGoNext)
        changed << QStringLiteral("CanGoNext");
    if (now.canGoPrevious != m_last.canGoPrevious)
        changed << QStringLiteral("CanGoPrevious");
    if (now.canPlay != m_last.canPlay)
        changed << QStringLiteral("CanPlay");
    if (now.canPause != m_last.canPause)
        changed << QStringLiteral("CanPause");
    if (now.canSeek != m_last.canSeek)
        changed << QStringLiteral("CanSeek");
    if (now.volume != m_last.volume)
        changed << QStringLiteral("Volume");
    // The track last told stays the reference, so that small steps never add up unseen.
    const Track told = m_last.track;
    m_last = now;
    if (!changed.contains(QStringLiteral("Metadata")))
        m_last.track = told;
    return changed;
}
