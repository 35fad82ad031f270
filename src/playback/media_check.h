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

/// The short Japanese text shown in the player area when path cannot be played.
QString cannotPlayMessage(const QString &path, MediaProblem problem);

/// A play time in milliseconds as the control strip shows it: "m:ss", or "h:mm:ss" from an
/// hour on. Negative times (unknown) show as "0:00".
QString formatPlayTime(qint64 milliseconds);

/// True for the listed types that hold sound only (MPEG audio, Windows Media audio, AIFF,
/// Sun audio, MIDI), judged by the name's extension: their sound may run on straight from
/// the file before without a picture to keep in step with.
bool isSoundOnlyFile(const QString &path);

/// True for the playlist types (.asx, .wax, .ram), judged by the name's extension: they list
/// other files and sound nothing themselves.
bool isPlaylistFile(const QString &path);
