#pragma once

#include <vector>

#include <QString>

#include "playlist/entry_marks.h"

class ListBoxPort;
class MediaPlayerPort;

/// The playlist of one run: the entry paths, their number and the current entry, the
/// commands that change them, and the moves between entries.
class Module1 {
public:
    static constexpr int kMaxEntries = 10000;

    Module1(ListBoxPort &list1, MediaPlayerPort &mediaPlayer1);
    ~Module1();
    Module1(const Module1 &) = delete;
    Module1 &operator=(const Module1 &) = delete;

    // Playlist store.
    /// Appends path after the last entry and rebuilds the list; returns false, storing
    /// nothing, when the playlist already holds kMaxEntries entries.
    bool ListAddFile(const QString &path);
    void ListRefresh();
    /// The "rem_one" command: removes the entry of the selected row, or entry 1.
    void remOne();
    /// The "rem_all" command.
    void remAll();

    /// Text of row r of List1: the entry number, two spaces, the file-name part.
    QString rowText(int row) const;

    // Navigation.
    void ListNextFile();
    void ListPrevFile();
    /// Whether ListNextFile moves in a playlist of count entries: it wraps round to the
    /// first, so one entry is enough.
    static constexpr bool canMoveNext(int count) { return count >= 1; }
    /// Whether ListPrevFile moves in a playlist of count entries: it needs another entry.
    static constexpr bool canMovePrevious(int count) { return count >= 2; }
    /// Double-click on a row of List1.
    void listDoubleClick();
    /// The end-of-stream event of the player: moves on to the next entry. result is non-zero
    /// when the media could not be played; once a whole lap of the playlist has failed in a
    /// row it stops moving on, so that a playlist of unplayable files never spins. A next or
    /// previous asked for by the user starts a new lap. failure is the player's text saying
    /// why the media could not be played.
    void mediaEnded(int result, const QString &failure = QString());
    /// The player began playing the media it was given.
    void mediaStarted();
    /// The player paused, or played on from a pause.
    void mediaPaused(bool paused);

    // Player requests.
    void MediaSetFile(const QString &path);
    void MediaPlay();
    void MediaStop();
    void MediaClose();

    const QString &entry(int slot) const;
    int fileCount() const { return lngFileCount; }
    int nowIndex() const { return lngNowIndex; }
    /// The path of the current entry; empty when none is current or its slot is empty.
    const QString &currentPath() const { return entry(lngNowIndex); }
    /// The path ListNextFile would hand over now; empty when it would hand over none.
    const QString &upcomingPath() const { return entry(nextSlot()); }

    /// The marks beside the rows: the entry the player holds and the ones it could not play.
    const EntryMarks &marks() const { return m_marks; }
    /// The mark of row r of List1.
    RowMark rowMark(int row) const { return m_marks.mark(row + 1); }

private:
    /// The user gave a command: the note on skipped files has been seen.
    void userCommand();
    void handOver(int slot);
    /// The slot ListNextFile moves to: the one after the current, the first after the last;
    /// 0 when it does not move.
    int nextSlot() const;

    // Slot 0 and every slot above the last entry stay empty, so that an empty slot marks
    // either end of the playlist. Slots are made as entries come: all 10001 made ahead cost
    // a quarter of a megabyte in every window, most of which never holds that many.
    std::vector<QString> strFiles;
    int lngFileCount = 0;
    int lngNowIndex = 0;
    int m_failedInRow = 0;
    bool m_inEndOfStream = false;

    ListBoxPort &m_list1;
    MediaPlayerPort &m_mediaPlayer1;
    EntryMarks m_marks;
};

/// The file-name part of path: the text after its last "/", looked for among the last
/// 500 characters; the empty text when there is none there.
QString PathFileName(const QString &path);
