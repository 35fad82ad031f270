#pragma once

#include <QString>
#include <QStringList>

#include "desktop/outside_items.h"
#include "playback/player.h"

/// The window as the desktop's media controls (media keys, the desktop's media widget) see
/// it: the playback buttons' commands, the player's pause and position, and the entry that
/// plays. Every call is made on the UI thread; none throws (a failing command is handled
/// at the window's event boundary).
class PlaybackControlPort {
public:
    enum class Status { Stopped, Playing, Paused };

    /// The status the desktop shows for the player's state: a file on its way counts as
    /// playing, one not loaded as stopped.
    static Status statusOf(Player::State state)
    {
        switch (state) {
        case Player::State::Opening:
        case Player::State::Playing:
            return Status::Playing;
        case Player::State::Paused:
            return Status::Paused;
        case Player::State::Empty:
        case Player::State::Stopped:
            break;
        }
        return Status::Stopped;
    }

    virtual ~PlaybackControlPort() = default;

    /// The 再生, 停止, 次のファイル and 前のファイル buttons, run as a click runs them.
    virtual void play() = 0;
    virtual void stop() = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
    /// Pauses the player as its own pause control does; nothing unless it plays.
    virtual void pause() = 0;
    /// The player's one play/pause control: a stopped file starts as the 再生 button starts
    /// it, anything else pauses or plays on.
    virtual void playPause() = 0;

    virtual Status status() const = 0;
    /// The loaded file's path; empty when the player holds none.
    virtual QString currentFile() const = 0;
    /// The playlist slot of the current entry (1 = first); 0 when none has been current.
    virtual int currentEntry() const = 0;
    /// The number of playlist entries.
    virtual int entryCount() const = 0;

    /// The tags of what plays (title, artist, album, cover); empty when none are known.
    virtual MediaTags tags() const = 0;

    /// The play position and the length of what plays, in milliseconds (0 when unknown).
    virtual qint64 positionMs() const = 0;
    virtual qint64 lengthMs() const = 0;
    /// True while what plays can be moved to another position.
    virtual bool canSeek() const = 0;
    virtual void setPositionMs(qint64 position) = 0;

    /// The player's volume, 0 to 100, as its own strip shows and sets it.
    virtual int volume() const = 0;
    virtual void setVolume(int volume) = 0;

    /// Hands items from outside (file:// URIs, absolute paths) to the window, which judges
    /// them by outsideItem, appends what it takes from its event loop and plays the first new
    /// entry, as a start with files does. Returns at once, never opening a dialog; what is
    /// refused is returned and told in the window's message window.
    virtual HandedIn openFromOutside(const QStringList &items) = 0;
    /// Brings the window to the front.
    virtual void raiseWindow() = 0;
    /// Closes the window, as the exit command does.
    virtual void quit() = 0;
};
