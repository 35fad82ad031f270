#pragma once

#include <QString>

/// Why a file cannot be played.
enum class MediaProblem {
    None,
    Missing,
    Folder,
    NotRegularFile,
    Unreadable,
    Empty,
    /// The engine opened it but found nothing it can decode.
    Undecodable,
    /// A playlist file none of whose items could be played.
    NoPlayableItem,
    /// The engine found streams but nothing in them could be heard or shown (random bytes
    /// under a media name).
    NothingDecoded,
    /// A playlist item whose address is not a local file nor a stream of the network schemes
    /// playlists carry.
    RefusedAddress,
    /// A playlist read from the network listed something other than a network address (a
    /// file or device of this machine).
    LocalFromNetwork,
    /// A network item that did not start sending within the wait.
    NoAnswer,
    /// An item that started, then made no progress (its clock stood still) for too long.
    Stalled,
    /// A playlist that lists more items than one entry may open.
    TooManyItems,
    /// The media engine itself could not start.
    EngineUnavailable,
};

/// A playlist file larger than this is refused unread: it could not list fewer items than
/// one entry may open, and reading it would hold the engine and its memory for nothing.
inline constexpr qint64 kMaxPlaylistBytes = 4 * 1024 * 1024;

/// Looks at path's status first, and opens only a regular file, so that a named pipe or a
/// device can never block the caller. None when the engine may try it; TooManyItems for a
/// playlist file over kMaxPlaylistBytes; Undecodable for a manifest of adaptive streaming
/// (HLS, DASH and the like), which the engine would follow to any address.
MediaProblem checkMediaFile(const QString &path);
