#pragma once

#include <span>

#include <QString>
#include <QStringList>

/// What a file of a type holds, as far as playing it goes.
enum class MediaKind {
    Video,     // picture and sound, or either
    SoundOnly, // sound alone: it may run on straight from the file before
    Playlist,  // other files' names: it sounds nothing itself
};

/// Which ways in take a type.
enum class MediaTypeReach {
    /// Listed by the add commands (the open-file dialog's first filter and the folder
    /// listing) and opened from the desktop.
    AddCommands,
    /// Opened from the desktop (file manager, command line, media controls) only; not in
    /// the add commands' lists, whose texts are fixed.
    DesktopOnly,
};

/// Who decodes a sound-only type when it plays through our stream.
enum class SoundDecoding {
    /// The engine, as every other type.
    Engine,
    /// Our own decoder: the file says how much of its first and last frame is the encoder's
    /// padding (Opus pre-skip, the last Ogg page's end, MP4's edit list), which the engine
    /// plays as silence, so two parts of one sound would not join sample for sample.
    Trimmed,
};

/// One file type Korvel plays.
struct MediaType {
    /// The file name's extension, lower case, without the dot.
    const char *extension;
    /// Its name in the desktop's shared MIME database; where that knows no type for the
    /// extension, the one our own data/korvel-mime.xml gives it.
    const char *mimeType;
    MediaKind kind;
    MediaTypeReach reach;
    /// An older name of the same MIME type, listed beside it for programs that match the
    /// names as written; null when none.
    const char *mimeAlias = nullptr;
    /// Narrower types the desktop gives such a file once it has read its content (Vorbis or
    /// Opus in Ogg): listed too, since a file manager looks the narrower one up first.
    std::span<const char *const> contentTypes = {};
    /// For sound-only types: who decodes them into our stream.
    SoundDecoding decoding = SoundDecoding::Engine;
};

/// Every type Korvel plays, one row per extension. The rows reached by the add commands come
/// first, in the order of the add commands' pattern list.
std::span<const MediaType> mediaTypes();

/// The row for the extension of the path's file name, case ignored; null when none.
const MediaType *mediaTypeOf(const QString &path);

/// "*.ext" for each row with the given reach, in table order.
QStringList mediaPatterns(MediaTypeReach reach);
/// "*.ext" for every row, in table order: the files Korvel takes from outside the window.
QStringList allMediaPatterns();

/// The MIME types of every row, each alias and narrower type after its type, each name once,
/// in table order: what the desktop may hand to Korvel.
QStringList mediaMimeTypes();

/// True for the types that hold sound only (MPEG audio, Windows Media audio, AIFF, Sun
/// audio, MIDI, FLAC, Ogg, Opus, AAC, WAV, WavPack), judged by the name's extension: their
/// sound may run on straight from the file before without a picture to keep in step with.
bool isSoundOnlyFile(const QString &path);

/// True for the sound-only types our own decoder plays into our stream, trimmed as the file
/// says (see SoundDecoding::Trimmed), judged by the name's extension.
bool isTrimmedSoundFile(const QString &path);

/// True for the playlist types (.asx, .wax, .ram), judged by the name's extension: they list
/// other files and sound nothing themselves.
bool isPlaylistFile(const QString &path);
