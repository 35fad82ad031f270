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
    /// A network item that did not start sending within the wait.
    NoAnswer,
    /// A playlist that lists more items than one entry may open.
    TooManyItems,
    /// The media engine itself could not start.
    EngineUnavailable,
};

/// Looks at path without opening it (only its status), so that a named pipe or a device
/// can never block the caller. None when the engine may try it.
MediaProblem checkMediaFile(const QString &path);
