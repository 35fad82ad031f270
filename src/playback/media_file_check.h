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
};

/// Looks at path without opening it (only its status), so that a named pipe or a device
/// can never block the caller. None when the engine may try it.
MediaProblem checkMediaFile(const QString &path);
