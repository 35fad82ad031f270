#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "desktop/cover_art_file.h"
#include "desktop/playback_control_port.h"

/// The rules of the desktop's media controls (the MPRIS player interface) over the window:
/// which command each request runs, what the properties say, and when they changed. Times
/// are in microseconds, as MPRIS counts them. UI thread only.
class MprisPlayer {
public:
    /// The track id when nothing is loaded, as MPRIS names it.
    static const QString kNoTrack;

    /// coverFolder: where the cover picture of what plays is kept for the desktop to show.
    explicit MprisPlayer(PlaybackControlPort &window,
                         const QString &coverFolder = CoverArtFile::defaultFolder());

    void play();
    void pause();
    void playPause();
    void stop();
    void next();
    void previous();
    /// Moves by offset from the position; past the end it moves to the next entry, before
    /// the start to the start. Returns the new position when the player moved within the
    /// track (for the Seeked signal).
    std::optional<qint64> seek(qint64 offset);
    /// Moves to position when trackId is the current track and position lies within it.
    std::optional<qint64> setPosition(const QString &trackId, qint64 position);
    /// Hands the URI to the window, which appends what it names and plays it, after the call
    /// has returned. Returns what became of it: refused at once (another kind of address, a
    /// missing file, a type Korvel does not play), or taken.
    HandedIn openUri(const QString &uri);
    /// The player's volume on MPRIS's scale: 0.0 silent, 1.0 the player's full volume.
    double volume() const;
    /// Takes the cover picture's file away: at the end of the program, which ends without
    /// taking its objects down.
    void removeCover() { m_cover.clear(); }
    /// Sets the player's volume from MPRIS's scale, clamped to 0.0..1.0 (the player goes no
    /// louder than its full volume); a value that is no number is ignored.
    void setVolume(double volume);

    /// What the current track's metadata says; an empty url when nothing is loaded.
    struct Track {
        QString trackId;
        QString title; // the file's tagged title, else its name
        QString url;
        qint64 length = 0;       // 0: not known
        QStringList artist = {}; // empty when the file names none
        QString album = {};
        QString artUrl = {}; // the cover picture's file://; empty when none
        bool operator==(const Track &) const = default;
    };

    QString playbackStatus() const;
    Track track() const;
    qint64 position() const;
    bool canGoNext() const;
    bool canGoPrevious() const;
    bool canPlay() const;
    bool canPause() const;
    bool canSeek() const;

    /// Reads the window again. Returns the names of the properties whose values changed
    /// since the last call (Position is not among them: it changes all the time).
    QStringList refresh();

private:
    struct Snapshot {
        QString playbackStatus;
        Track track;
        bool canGoNext = false;
        bool canGoPrevious = false;
        bool canPlay = false;
        bool canPause = false;
        bool canSeek = false;
        int volume = 0;
    };
    Snapshot read() const;

    PlaybackControlPort &m_window;
    // Written when the track is read, so that its address always goes with its track.
    mutable CoverArtFile m_cover;
    Snapshot m_last;
};
