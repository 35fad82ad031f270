#pragma once

#include <functional>
#include <map>

#include <QString>

/// What the list shows beside an entry's text.
enum class RowMark {
    None,
    Playing, // the player holds this entry and plays it
    Paused,  // the player holds this entry, paused
    Stopped, // the player holds this entry, stopped: play starts it from the beginning
    Failed,  // the player could not play this entry (the reason is kept with the mark)
};

/// The marks of the playlist's entries: which one the player holds, which ones it could not
/// play and why, and the note on the files skipped since the user's last command. Slots are
/// the playlist's own (1 to the number of entries); the marks follow their entries when
/// entries before them are removed, and go with their entries.
class EntryMarks {
public:
    /// changed(slot) is called whenever the mark of slot changes without the list being
    /// rebuilt.
    explicit EntryMarks(int maxEntries, std::function<void(int slot)> changed = nullptr);

    /// The player was given the entry in slot; 0 when it was given no entry of the playlist.
    void handedOver(int slot);
    void playerRuns();
    void playerStopped();
    /// The player paused, or played on from a pause.
    void playerPaused(bool paused);
    /// The player's entry began playing: a failure mark it had goes.
    void started();
    /// The player's entry could not be played; message is the player's text saying why.
    void failed(const QString &message);
    /// A failed entry was passed over: it counts in the note until the user's next command.
    void skipped(const QString &message);
    /// The user gave a command: the note goes.
    void clearNote();

    /// The entry in slot is gone and the count entries after it moved up by one.
    void removed(int slot, int count);
    /// Every entry is gone.
    void removedAll(int count);

    RowMark mark(int slot) const;
    /// Why the entry in slot could not be played; empty when it has no failure mark.
    QString failure(int slot) const;
    /// The slot of the entry the player holds; 0 when it holds none of the playlist's.
    int heldSlot() const { return m_held; }
    /// A short text for the player area: how many files were skipped since the user's last
    /// command, and why the last one was; empty when none was.
    QString note() const;

private:
    void notify(int slot);
    void setState(RowMark state);

    int m_maxEntries;
    // By slot, only those with a failure mark: few ever have one, and a slot for every entry
    // the list may hold would be a quarter of a megabyte before the first is added.
    std::map<int, QString> m_failures;
    int m_held = 0;
    RowMark m_state = RowMark::Stopped; // of the held entry: Playing, Paused or Stopped
    int m_skipped = 0;
    QString m_lastSkip;
    std::function<void(int)> m_changed;
};
