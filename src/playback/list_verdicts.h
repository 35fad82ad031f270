#pragma once

#include <list>
#include <utility>

#include <QHash>
#include <QString>

#include "playback/media_address.h"
#include "playback/media_file_check.h"

/// Verdicts on playlists that were refused (too many items) or could not be read, kept by
/// the list's identity, so that endless play does not have the engine read the same list
/// again on every lap only to refuse it again. A local list is known by its path, device,
/// file number, size and change times, so that any change to it has it read anew; a list from
/// the network by its address. Holds at most a fixed number, the least recently used going
/// first: a list of many such lists must not make it grow without end.
class ListVerdicts {
public:
    explicit ListVerdicts(int capacity) : m_capacity(capacity > 0 ? capacity : 1) {}

    /// What item is now, as a key of this store; empty when it cannot be told (a local file
    /// that cannot be looked at), which no verdict is ever kept under.
    static QString identityOf(const MediaAddress &item);

    /// The verdict kept under identity, None when there is none.
    MediaProblem verdict(const QString &identity);
    /// Keeps problem as the verdict under identity; nothing for an empty identity or None.
    void remember(const QString &identity, MediaProblem problem);
    int size() const { return int(m_index.size()); }

private:
    using Entry = std::pair<QString, MediaProblem>;
    const int m_capacity;
    std::list<Entry> m_order; // the most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
};
